#include "mirl/web/web_turn.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/json/reader.hpp"
#include "mirl/tests/assistant_stand_in.hpp"
#include "mirl/tests/fake_stream.hpp"
#include "mirl/tests/web_fixture.hpp"
#include "mirl/web/service_client.hpp"

namespace {

using core::json::Value;
using mirl::test::conversation_of;
using mirl::test::key_of;
using mirl::test::reply;
using mirl::test::SentEvent;

const std::string base = "/api/bandapp/v1/assistant";
const std::string conversation = conversation_of(1);
// Put together from the two strings above; objects in one file are initialized from top to bottom,
// so this must stay below them.
const std::string turn_path = base + "/conversations/" + conversation + "/turn";
const std::string unreachable =
    "Mirl is niet bereikbaar: geen internet of geen brug. De storingskaart werkt ook offline.";

std::string sse(const std::string& name, const Value& data) {
  // The blank line at the end is what completes an event in the event stream format; without it
  // the next event would run into this one.
  return "event: " + name + "\ndata: " + data.dump() + "\n\n";
}

// `cuts` holds byte offsets into `body`, not character positions. The header is built with
// explicit arrays because a braced pair of strings, as in `member` below, would become an object
// instead of a list of pairs.
Value stream_reply(const std::string& body, Value cuts = Value::array()) {
  return Value{{"status", 200},
               {"body", body},
               {"cuts", std::move(cuts)},
               {"headers", Value::array({Value::array({"Content-Type", "text/event-stream; charset=utf-8"})})}};
}

const Value member{{"role", "member"}};

class MirlWebTurn : public ::testing::Test {
 protected:
  mirl::test::AssistantStandIn service;
  mirl::test::FakeClock clock;
  // Must be declared before `state`: make() assigns it while `state` is being initialized, and a
  // later declaration would construct it afterwards and lose that value. `service` and `clock`
  // stand above for the same reason, as make() uses both.
  Value plan_status;
  std::shared_ptr<mirl::web::WebAssistantState> state = make(Value{{"channel", "web"}, {"role", "member"}});
  mirl::test::FakeStream stream;
  const std::string key = key_of(1);
  mirl::web::ServiceAccess access{mirl::test::origin, "tok", "Bandtoestel"};

  std::shared_ptr<mirl::web::WebAssistantState> make(const Value& status, std::string service_name = "setlist") {
    mirl::web::Store store;
    // Calls key_of(1) instead of using `key`, which is declared after `state` and does not exist
    // yet when make() runs as its initializer.
    store.records[key_of(1)] = {conversation, 1, 1, {}, 0};
    plan_status = status;
    return mirl::test::make_state(service.folder().file("mirl-web.json"), clock, store, {}, std::move(service_name));
  }

  void plan(Value routes) {
    // Reads plan_status at this moment, so a test that wants another status calls make() first and
    // plan() after it.
    routes["GET " + base] = Value::array({reply(200, plan_status.dump())});
    service.plan(routes);
  }

  mirl::web::WebOutcome run(const std::string& route, Value body = Value::object()) {
    mirl::web::WebRequest request{"issuer-1", 5'000, std::nullopt, "Telefoon van Sanne", route, std::move(body)};
    // A refusal comes back as the error of the outcome and is checked there; sending it on as an
    // "error" event is the work of turn_worker, which these tests do not use.
    return mirl::web::run_web_turn(*state, key, access, request, stream);
  }

  // The next request the service got other than a status check.
  Value next_request() {
    // Status checks are passed over because whether one is sent depends on what the state still
    // remembers, which only some tests care about.
    for (auto request = service.next_request(); !request.is_null(); request = service.next_request())
      if (request["path"] != base) return request;
    return nullptr;
  }

  // What a step sent ends here: the next request reported is this one.
  void expect_nothing_more_sent() {
    (void)mirl::web::post_json(mirl::test::origin, "t", "GET", "/usage", std::nullopt, std::nullopt);
    // The usage request serves as a marker: anything the step had sent before it would be reported
    // first and fail the comparison. A status check would go unnoticed, since next_request passes
    // over it.
    EXPECT_EQ(next_request()["path"], base + "/usage");
  }

  bool has_record() { return state->shared.lock()->store.records.contains(key); }
};

TEST_F(MirlWebTurn, TurnsStreamInPiecesSplitInsideCharactersAndAcrossTheLineLimit) {
  const std::string text = "Grüße, €5 en 😀!";
  std::string body = sse("start", member) + ": " + std::string(300'000, 'x');
  for (int i = 0; i < 100'000; ++i) body += "é";  // the comment line passes 512 KiB
  body += "\n" + sse("text", Value{{"delta", text}}) + sse("done", member);
  Value cuts = Value::array();
  for (std::size_t at = 1; at < body.size(); at += at < 200 || at > body.size() - 200 ? 3 : 4'099) cuts.push_back(at);
  for (const std::size_t at : {524'287u, 524'288u, 524'289u, 524'290u}) cuts.push_back(at);
  plan({{"POST " + turn_path, Value::array({stream_reply(body, cuts)})}});
  ASSERT_TRUE(run("mirl/turn", Value{{"message", "hoi"}}));
  // The wait is expected where the body has its comment line, between start and text.
  EXPECT_EQ(stream.names(), (std::vector<std::string>{"start", "wait", "text", "done"}));
  EXPECT_EQ(stream.events[2].data, (Value{{"delta", text}}));
  const auto request = next_request();
  EXPECT_EQ(request["path"], turn_path);
  EXPECT_EQ(request["headers"]["accept"], "text/event-stream");
  EXPECT_EQ(request["headers"]["x-mirl-web-client"], key);
  // The message went in without a context, so the whole context seen here was added on the way to
  // the service.
  EXPECT_EQ(core::json::read(request["body"].get<std::string>(), 1 << 20).value(),
            (Value{{"message", "hoi"}, {"context", {{"app", "Zezododa-web"}}}}));
}

TEST_F(MirlWebTurn, TurnBodiesGetTheirAppContext) {
  plan({{"POST " + turn_path, Value::array({stream_reply(sse("done", member))})}});
  // Pairs of the body a browser sends and the body the service must get. In the first, the context
  // keeps its version while the app the browser claimed is overwritten; the other two have no
  // message and no context and must arrive unchanged.
  const std::pair<Value, Value> bodies[] = {
      {Value{{"message", "a"}, {"context", {{"version", "1"}, {"app", "x"}}}},
       Value{{"message", "a"}, {"context", {{"version", "1"}, {"app", "Zezododa-web"}}}}},
      {Value{{"tool_results", Value::array()}}, Value{{"tool_results", Value::array()}}},
      {Value{{"stop", true}}, Value{{"stop", true}}},
  };
  for (const auto& [sent, received] : bodies) {
    ASSERT_TRUE(run("mirl/turn", sent));
    EXPECT_EQ(core::json::read(next_request()["body"].get<std::string>(), 1 << 20).value(), received);
  }
  // A new state with another service name, which alone decides the app put into the context.
  state = make(plan_status, "mixlane");
  ASSERT_TRUE(run("mirl/turn", Value{{"message", "a"}}));
  EXPECT_EQ(core::json::read(next_request()["body"].get<std::string>(), 1 << 20).value()["context"],
            (Value{{"app", "Mixlane-web"}}));
}

TEST_F(MirlWebTurn, AnotherRoleStopsTheTurnAndForgetsTheRecord) {
  // The first answer is for the turn and changes the role from member to admin halfway; the second
  // is for the stop request that run_browser_turn sends after the refusal.
  plan({{"POST " + turn_path, Value::array({stream_reply(sse("text", Value{{"delta", "a"}}) +
                                                         sse("start", Value{{"role", "admin"}}) + sse("done", member)),
                                            stream_reply(sse("done", member))})}});
  ASSERT_TRUE(run("mirl/turn", Value{{"message", "hoi"}}));
  // Drops the turn itself, so that the next request read is the stop.
  next_request();
  const auto stop = next_request();
  EXPECT_EQ(stop["path"], turn_path);
  EXPECT_EQ(stop["body"], R"({"stop":true})");
  EXPECT_FALSE(has_record());
  // The delta "a" came before the wrong role, yet it must not show up here: with the clock
  // standing still it was held back, and the refusal discards it.
  EXPECT_EQ(stream.events, (std::vector<SentEvent>{{"failed", Value{{"error", "Mirl-rol klopt niet; gestopt."}}}}));
}

TEST_F(MirlWebTurn, HowATurnEnds) {
  struct Case {
    Value reply;
    std::vector<std::string> names;
    Value last;
    // False where the answer shows that the conversation is gone, by `expired` or by status 404.
    // An interrupted or unreadable answer says nothing about that, so the record stays for another
    // try.
    bool record_stays;
  };
  const Case cases[] = {
      {stream_reply(sse("error", Value{{"error", "Verlopen"}, {"expired", true}})),
       {"error"},
       Value{{"error", "Verlopen"}, {"expired", true}},
       false},
      {stream_reply(sse("start", member) + sse("text", Value{{"delta", "half"}})),
       {"start", "failed"},
       Value{{"error", "Antwoord van Mirl onderbroken. Druk op OPNIEUW; er wordt niets dubbel verstuurd."}},
       true},
      {reply(404, R"({"error":"Weg"})"), {"error"}, Value{{"error", "Weg"}, {"status", 404}}, false},
      {reply(200, R"({"a":1})"), {"result"}, Value{{"a", 1}}, true},
      // An answer that is no stream and no JSON is a failure, never a result.
      {reply(200, "x"), {"error"}, Value{{"error", "Antwoord van Mirl is onleesbaar"}}, true},
  };
  for (const auto& c : cases) {
    // An earlier case may have forgotten the record, so each case gets a state with the record
    // back in place and an empty stream.
    state = make(plan_status);
    stream = {};
    plan({{"POST " + turn_path, Value::array({c.reply})}});
    ASSERT_TRUE(run("mirl/turn", Value{{"retry", true}}));
    EXPECT_EQ(stream.names(), c.names) << c.reply;
    EXPECT_EQ(stream.events.back().data, c.last) << c.reply;
    EXPECT_EQ(has_record(), c.record_stays) << c.reply;
  }
}

TEST_F(MirlWebTurn, TheServiceStatusIsRememberedForAMinutePerToken) {
  plan({{"GET " + base + "/conversations/" + conversation,
         Value::array({reply(200, R"({"conversation":{"role":"member"}})")})}});
  // Counts the status checks that one step causes. The usage request marks the end of the step, so
  // the count stops there without having to wait for silence. Steps are lambdas without a result
  // because ASSERT_TRUE can only be used in a function returning void.
  const auto count_status = [&](auto&& step) {
    step();
    (void)mirl::web::post_json(mirl::test::origin, "t", "GET", "/usage", std::nullopt, std::nullopt);
    int checks = 0;
    // Reads from the service directly, since the fixture's next_request would drop the very
    // requests counted here.
    for (auto request = service.next_request(); request["path"] != base + "/usage"; request = service.next_request())
      checks += request["path"] == base;
    return checks;
  };
  EXPECT_EQ(count_status([&] { ASSERT_TRUE(run("mirl/view")); }), 1);
  // 59 s after the first check the status is still remembered, so none is sent.
  clock.monotonic += std::chrono::seconds(59);
  EXPECT_EQ(count_status([&] { ASSERT_TRUE(run("mirl/view")); }), 0);
  // The clock has not moved, so the check that follows comes from the new token alone.
  access.token = "other";
  EXPECT_EQ(count_status([&] { ASSERT_TRUE(run("mirl/view")); }), 1);
  // Exactly 60 s after the check made for the other token, so a status is remembered for less than
  // 60 s and not for 60 s itself.
  clock.monotonic += std::chrono::seconds(60);
  EXPECT_EQ(count_status([&] { ASSERT_TRUE(run("mirl/view")); }), 1);
  EXPECT_EQ(count_status([&] { ASSERT_TRUE(run("mirl/status")); }), 1);  // always asks
}

TEST_F(MirlWebTurn, StatusAnswersReadyOnlyForTheWebChannel) {
  // No `channel` in this status. The service's own `ready` is true, but the browser must still be
  // told false, and the absent knowledge_version must reach it as null.
  state = make(Value{{"role", "member"}, {"ready", true}, {"max_rounds", 4}});
  plan(Value::object());
  ASSERT_TRUE(run("mirl/status"));
  EXPECT_EQ(stream.events.back().data, (Value{{"ready", false},
                                              {"role", "member"},
                                              {"knowledge_version", nullptr},
                                              {"max_rounds", 4},
                                              {"via", "Bandtoestel"}}));
  // Without the web channel a view ends in a refusal, while the status route above still answers.
  const auto refused = run("mirl/view");
  EXPECT_EQ(refused.error()["error"],
            "De Mirl-server ondersteunt deze webkoppeling nog niet. Laat Anna de server bijwerken.");
}

TEST_F(MirlWebTurn, OpenKeepsOrRenewsTheConversation) {
  const std::string fresh = conversation_of(2);
  // The stored conversation answers 404, so opening must look at it first, delete it and then
  // create the fresh one, in the order the requests are read below.
  plan({{"GET " + base + "/conversations/" + conversation, Value::array({reply(404, "{}")})},
        {"POST " + base + "/conversations",
         Value::array({reply(201, Value{{"id", fresh}, {"role", "member"}, {"expires_at", 9}}.dump())})},
        {"DELETE " + base + "/conversations/" + conversation, Value::array({reply(200, "{}")})}});
  ASSERT_TRUE(run("mirl/open"));
  EXPECT_EQ(stream.events.back().data,
            (Value{{"id", fresh}, {"role", "member"}, {"expires_at", 9}, {"created", true}}));
  EXPECT_EQ(next_request()["path"], base + "/conversations/" + conversation);
  EXPECT_EQ(next_request()["method"], "DELETE");  // the purge of the old conversation
  const auto opened = next_request();
  EXPECT_EQ(core::json::read(opened["body"].get<std::string>(), 1 << 20).value(),
            (Value{{"channel", "web"}, {"app", "zezododa"}, {"web_name", "Telefoon van Sanne"}}));
  const auto kept = state->shared.lock()->store;
  EXPECT_EQ(kept.records.at(key).conversation, fresh);
  // The 5'000 that run() puts into its request ends up in the new record.
  EXPECT_EQ(kept.records.at(key).grant_expires, 5'000u);
  // The deletion was answered with 200, so no old conversation is left noted for a later purge.
  EXPECT_TRUE(kept.deleted.empty());
}

TEST_F(MirlWebTurn, OpenRefusesAConversationInAnotherRole) {
  const std::string fresh = conversation_of(3);
  // With no record there is no old conversation to look at, and the first request is the creation.
  state->shared.lock()->store.records.clear();
  plan({{"POST " + base + "/conversations", Value::array({reply(201, Value{{"id", fresh}, {"role", "admin"}}.dump())})},
        {"DELETE " + base + "/conversations/" + fresh, Value::array({reply(204, "")})}});
  EXPECT_EQ(run("mirl/open").error(), (Value{{"error", "Mirl-rol klopt niet; gestopt."}}));
  EXPECT_EQ(next_request()["method"], "POST");
  // The service made the conversation as admin while its status says member, so the new
  // conversation must be deleted again at once, without being recorded.
  EXPECT_EQ(next_request()["path"], base + "/conversations/" + fresh);
  EXPECT_FALSE(has_record());
  expect_nothing_more_sent();
}

TEST_F(MirlWebTurn, ViewForgetsAGoneConversationAnActionDoesNot) {
  const Value expired = Value{{"error", "Verlopen"}, {"expired", true}};
  // Both routes get the same expired answer, so the different outcomes below come from the route
  // and not from what the service said.
  plan({{"POST " + base + "/conversations/" + conversation + "/evening", Value::array({reply(400, expired.dump())})},
        {"GET " + base + "/conversations/" + conversation, Value::array({reply(400, expired.dump())})}});
  EXPECT_EQ(run("mirl/evening").error()["status"], 400);
  EXPECT_TRUE(has_record());
  EXPECT_EQ(run("mirl/view").error()["expired"], true);
  EXPECT_FALSE(has_record());
  // This error is not the service's: with the record gone there is no conversation to ask for.
  EXPECT_EQ(run("mirl/view").error(), (Value{{"error", "Open eerst een Mirl-gesprek."}, {"expired", true}}));
  // Forgetting succeeds even though nothing is stored any more.
  ASSERT_TRUE(run("mirl/forget"));
  EXPECT_EQ(stream.events.back().data, (Value{{"forgotten", true}}));
}

TEST_F(MirlWebTurn, AClosedStreamGetsNothing) {
  plan(Value::object());
  // Closed before the run starts, so neither the turn request nor an event may go out, and the
  // outcome still counts as a success.
  stream.browser_closed = true;
  ASSERT_TRUE(run("mirl/turn", Value{{"retry", true}}));
  EXPECT_TRUE(stream.events.empty());
  expect_nothing_more_sent();
}

// A browser that lets the service go on only once it has the whole text.
class GateStream final : public mirl::web::BrowserStream {
 public:
  GateStream(std::string gate, std::string text) : gate_(std::move(gate)), text_(std::move(text)) {}
  bool closed() const override { return events.closed(); }
  bool send_event(std::string_view name, Value data) override {
    // Must come before the next line, which moves `data` away. The text is added up because
    // "Hallo" may arrive whole or in pieces.
    if (name == "text") seen_ += data["delta"].get<std::string>();
    const bool sent = events.send_event(name, std::move(data));
    // Creating the file is the signal. It comes after the event was handed on, so the text is
    // already with the browser when the service continues.
    if (seen_ == text_) {
      std::ofstream opened(gate_);
    }
    return sent;
  }
  mirl::test::FakeStream events;

 private:
  std::string gate_;
  std::string text_;
  std::string seen_;
};

TEST_F(MirlWebTurn, HeldTextReachesTheBrowserWhileTheAnswerIsSilent) {
  // On the real clock: the service sends the text and then waits for the
  // browser to have it, which only the relay's own 150 ms flush can bring.
  const auto live = std::make_shared<mirl::web::WebAssistantState>(
      service.folder().file("live.json"), "setlist", mirl::web::Store{}, mirl::web::ServiceAccessCallback{});
  const std::string before =
      sse("start", member) + sse("text", Value{{"delta", "Hal"}}) + sse("text", Value{{"delta", "lo"}});
  auto held = stream_reply(before + sse("done", member));
  // The service stops right after the two text events and sends "done" once the file exists.
  // "Hallo" must therefore arrive before any later byte could push it out.
  held["gate"] = Value{{"at", before.size()}, {"file", "browser-has-text"}};
  plan({{"POST " + turn_path, Value::array({held})}});
  GateStream browser(service.folder().file("browser-has-text"), "Hallo");
  ASSERT_TRUE(mirl::web::run_browser_turn(*live, key, access, conversation, Value{{"retry", true}}, browser));
  ASSERT_FALSE(browser.events.events.empty());
  // Only the first and last events are fixed; how many text events lie between depends on when the
  // flush falls.
  EXPECT_EQ(browser.events.names().front(), "start");
  EXPECT_EQ(browser.events.events.back(), (SentEvent{"done", member}));
}

TEST(MirlWebTurnOffline, AnUnreachableServiceFailsTheTurnAndKeepsTheRecord) {
  network::test::ScopedEnvironment environment;
  network::test::ScratchFolder folder;
  environment.set("DIVADI_SHOW_DATA", folder.path());
  environment.set("XDG_DATA_HOME", folder.path());
  network::test::point_service_at(environment, 1);
  mirl::test::FakeClock clock;
  mirl::web::Store store;
  store.records[key_of(1)] = {conversation, 1, 1, {}, 0};
  const auto state = mirl::test::make_state(folder.file("mirl-web.json"), clock, store);
  mirl::test::FakeStream stream;
  const mirl::web::ServiceAccess access{mirl::test::origin, "tok", "via"};
  // Failing to reach the service is not an error outcome: the browser hears of it through the
  // "failed" event, and the call itself succeeds.
  EXPECT_EQ(mirl::web::run_browser_turn(*state, key_of(1), access, conversation, Value{{"retry", true}}, stream).ok(),
            true);
  EXPECT_EQ(stream.events, (std::vector<SentEvent>{{"failed", Value{{"error", unreachable}}}}));
  EXPECT_TRUE(state->shared.lock()->store.records.contains(key_of(1)));
}

}  // namespace
