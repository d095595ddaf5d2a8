/*
 * Drives handle_member_profile over a scripted transport and a real cache folder, so that a test
 * can check the reply, the request that went out and what was stored. A test sets the reply with
 * answer(), sends through ask(), then reads the service's records and cached(). The records, the
 * reply and the folder last for one test, so a later step sees what an earlier step sent or
 * stored. That makes the order of steps matter: a check that nothing is cached has to come before
 * the first answer that is stored.
 */
#include "app/member_profile/endpoint.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/member_profile/profile_cache.hpp"
#include "app/tests/verified_ticket.hpp"

namespace app::member_profile {
namespace {

using core::json::Value;

// Sixty-four 'e's are lowercase hex digits, the form the identity check wants after the prefix; a
// different letter such as 'g' would make every request here fail before it is sent.
const std::string token = "divadi_token1_" + std::string(64, 'e');

// Answers with `reply` (none: no answer came) and keeps what was sent.
class ScriptedService final : public cloud::Transport {
 public:
  std::optional<cloud::Reply> send(const cloud::Request& request, std::size_t body_cap) override {
    // Requests pile up over the calls of one test, so sent[0] is the first request and not the
    // latest; `cap` holds the latest call's value.
    sent.push_back(request);
    cap = body_cap;
    return reply;
  }
  std::optional<cloud::Reply> reply;
  std::vector<cloud::Request> sent;
  std::size_t cap = 0;
};

Value document(const std::string& member, int revision, const std::string& namespace_name = "divadi") {
  return {{"protocol", "divadi-member-profile-1"},
          {"member", member},
          {"namespace", namespace_name},
          {"revision", revision},
          {"data", {{"theme", "dark"}}}};
}

const Value get{{"method", "GET"}};
const Value put{{"method", "PUT"},
                {"if_match", "\"4\""},
                {"body", {{"protocol", "divadi-member-profile-1"}, {"data", {{"theme", "dark"}}}}}};

class ProfileEndpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so two tests of this fixture never share a
    // cache folder.
    folder = ::testing::TempDir() + "divadi-profile-endpoint-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that was cut short leaves its folder behind, and an old cache file there would break
    // the checks that nothing is cached. Removing a path that does not exist is no error.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void answer(long status, const std::string& body, bool broken = false) {
    // The reply is not used up by a send: it answers each later request too, until a test replaces
    // it.
    service->reply = cloud::Reply{status, std::nullopt, body, broken};
  }
  core::Result<Value> ask(const Value& request, const std::string& member = "Anna", const Ticket& ticket = {},
                          const std::string& namespace_name = "divadi") {
    // Both lambdas read the fixture's members when they are called, so a test can swap `service`
    // or `gateway` between two asks. The argument order differs below: the namespace comes before
    // the ticket there, and the request goes last.
    const ProfileService profile_service{[this] { return service; }, [this] { return gateway; }};
    return handle_member_profile(profile_service, folder, token, member, namespace_name, ticket, request);
  }
  std::optional<Value> cached(const std::string& member = "Anna") const {
    // Looks under the key "native" and the namespace "divadi", so an answer stored for a ticket
    // does not show up here.
    return read_profile_cache(folder, token, member, "divadi", "native");
  }

  std::string folder;
  std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
  Value gateway = Value{{"via_bridge", true}};
};

// A GET goes out with the token and Accept only, and its confirmed document
// is cached; the reply mirrors the answer with the gateway's bridge flag.
TEST_F(ProfileEndpoint, GetCachesAConfirmedDocument) {
  answer(200, document("Anna", 3).dump());
  const auto reply = ask(get);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, (Value{{"status", 200}, {"value", document("Anna", 3)}, {"via_bridge", true}}));
  ASSERT_EQ(service->sent.size(), 1u);
  // A reference into the vector holds only until the next ask(), whose push_back may move the
  // elements; the checks that use it therefore come first.
  const auto& sent = service->sent[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.url, "https://divadi.nl/api/bandapp/v1/member-profile");
  EXPECT_EQ(sent.token, token);
  EXPECT_EQ(sent.headers, (std::vector<std::pair<std::string, std::string>>{{"Accept", "application/json"}}));
  EXPECT_EQ(sent.body, "");
  // One byte more than the 524'288 that AnswerRefusals shows as the largest accepted body, which
  // leaves room to notice a body that is too long.
  EXPECT_EQ(service->cap, 524'289u);
  EXPECT_EQ(cached(), document("Anna", 3));

  // A flag that is not a JSON boolean is reported as false, and not passed on as the string it
  // was.
  gateway = Value{{"via_bridge", "yes"}};
  EXPECT_EQ(ask(get)->at("via_bridge"), false);
}

// A PUT carries If-Match and the body; 200 and 201 are cached, a 409's
// current document is checked and returned but not cached, other answers
// pass unchecked.
TEST_F(ProfileEndpoint, PutAnswers) {
  answer(409, document("Anna", 9).dump());
  auto reply = ask(put);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, (Value{{"status", 409}, {"value", document("Anna", 9)}, {"via_bridge", true}}));
  EXPECT_EQ(cached(), std::nullopt);
  const auto& sent = service->sent[0];
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.headers,
            (std::vector<std::pair<std::string, std::string>>{
                {"Accept", "application/json"}, {"If-Match", "\"4\""}, {"Content-Type", "application/json"}}));
  // Members come out in alphabetical order, "data" before "protocol", although `put` names them
  // the other way round; the expected text depends on that.
  EXPECT_EQ(sent.body, R"({"data":{"theme":"dark"},"protocol":"divadi-member-profile-1"})");

  // This body has a "protocol" member and is no valid document, yet it passes, because the
  // document check does not apply to a 412.
  answer(412, R"({"error":"x","protocol":1})");
  EXPECT_EQ(ask(put)->at("status"), 412);
  // A 409 that does carry a document must be for the member asked for: Bram's is refused for Anna,
  // with a different message from the one a GET gives.
  answer(409, document("Bram", 9).dump());
  EXPECT_EQ(ask(put).error().message, "Online profielantwoord hoort bij een andere gebruiker of brug");
  // A 409 that carries just an error is no document and passes with its status.
  answer(409, R"({"error":"conflict"})");
  EXPECT_EQ(ask(put)->at("status"), 409);
  EXPECT_EQ(cached(), std::nullopt);

  answer(201, document("Anna", 5).dump());
  EXPECT_EQ(ask(put)->at("status"), 201);
  EXPECT_EQ(cached(), document("Anna", 5));
}

// The answer's body: its size, its form, a break; and a GET document of
// another member or namespace.
TEST_F(ProfileEndpoint, AnswerRefusals) {
  // The text around the padding takes 12 bytes, 10 for the opening up to the value's quote and 2
  // for the closing quote and brace, so the whole is exactly 524'288 bytes.
  const std::string padded = R"({"error":")" + std::string(524'288 - 12, 'x') + R"("})";
  ASSERT_EQ(padded.size(), 524'288u);
  struct Case {
    long status;
    std::string body;
    bool broken;
    std::string expected;
  };
  // The error statuses show that size and form are checked even where no document is expected. One
  // trailing space takes the padded body over the limit, while a space and a newline around a
  // small body are fine. A byte order mark is refused, and so are 128 nested arrays, though they
  // are well-formed JSON. The broken flag refuses a body that is complete and valid in itself.
  const Case cases[] = {
      {404, padded, false, "ok 404"},
      {404, padded + " ", false, "Online profielantwoord is te groot"},
      {200, "", false, "Online profielantwoord is ongeldig"},
      {500, "{} {}", false, "Online profielantwoord is ongeldig"},
      {500, " {\"error\":1}\n", false, "ok 500"},
      {200, "\xEF\xBB\xBF" + document("Anna", 1).dump(), false, "Online profielantwoord is ongeldig"},
      {500, std::string(128, '[') + std::string(128, ']'), false, "Online profielantwoord is ongeldig"},
      {200, document("Anna", 1).dump(), true, "Online profielantwoord onderbroken"},
      {200, document("Bram", 1).dump(), false, "Online profiel hoort bij een andere gebruiker of brug"},
      {200, document("Anna", 1, "elders").dump(), false, "Online profiel hoort bij een andere gebruiker of brug"},
  };
  for (const auto& c : cases) {
    answer(c.status, c.body, c.broken);
    const auto reply = ask(get);
    EXPECT_EQ(reply ? "ok " + reply->at("status").dump() : reply.error().message, c.expected) << c.body.substr(0, 40);
  }
  // All cases share one folder, so this single check covers the refused 200 answers as well.
  EXPECT_EQ(cached(), std::nullopt);
}

// Without an answer a GET falls back to the cache, a PUT never does.
TEST_F(ProfileEndpoint, OfflineAnswers) {
  service->reply = std::nullopt;
  EXPECT_EQ(ask(get).error().message, "Online profielopslag niet bereikbaar; lokale instellingen behouden");
  // Stored without a ticket, the document lands where a GET without a ticket looks; its member and
  // namespace come from the document itself.
  write_profile_cache(folder, token, std::nullopt, document("Anna", 7));
  const auto reply = ask(get);
  ASSERT_TRUE(reply) << reply.error().message;
  // The stored document comes back under "cached", while "value" holds an error and the status is
  // 503, so a caller can't take it for a live answer. The bridge flag is false here although the
  // gateway says true.
  EXPECT_EQ(*reply, (Value{{"cached", document("Anna", 7)},
                           {"offline", true},
                           {"status", 503},
                           {"value", {{"error", "Offline; opgeslagen rechten blijven behouden"}}},
                           {"via_bridge", false}}));
  EXPECT_EQ(ask(put).error().message, "Online profielopslag niet bereikbaar");

  // With no transport at all the GET fails, even though Anna's document is still in the cache: the
  // fallback is for a request that got no answer.
  service = nullptr;
  EXPECT_EQ(ask(get).error().message, "Profielverbinding kon niet starten");
}

// Checks run before anything is sent, the token's before the ticket's.
TEST_F(ProfileEndpoint, RefusalsSendNothing) {
  EXPECT_EQ(ask(Value{{"method", "GET"}, {"extra", 1}}).error().message, "Ongeldig profielverzoek");
  EXPECT_EQ(ask(get, "").error().message, "Persoonlijke profielgebruiker ontbreekt");
  // Called directly because ask() fills in a valid token. The token and the member are both wrong
  // here, and the identity message shows which check comes first.
  const ProfileService profile_service{[this] { return service; }, [this] { return gateway; }};
  EXPECT_EQ(
      handle_member_profile(profile_service, folder, token.substr(1), "", "divadi", std::nullopt, get).error().message,
      "Profielidentiteit of online koppeling ongeldig");
  EXPECT_TRUE(service->sent.empty());
}

// A browser's verified ticket travels whole in its header, and its answers
// are cached under the ticket's key, apart from the native road's.
TEST_F(ProfileEndpoint, TicketRoad) {
  const testing::TicketBridge bridge;
  const Ticket ticket = bridge.verified();
  answer(200, document("Femke", 2, "band-namespace").dump());
  // The member is left empty on the ticket road, and a document of Femke is then accepted.
  const auto reply = ask(get, "", ticket, "band-namespace");
  ASSERT_TRUE(reply) << reply.error().message;
  std::string grant;
  browser_bridge::server::write_local_access(*ticket, grant);
  EXPECT_EQ(service->sent[0].headers[1], std::make_pair(std::string("X-Divadi-Profile-Grant"), grant));
  // The grant is sent as a header value, which has to stay on one line.
  EXPECT_EQ(grant.find('\n'), std::string::npos);
  // The cache key joins the ticket's issuer and id, so another ticket id has its own entry.
  const auto key = "local:" + bridge.claims().issuer + ":" + bridge.claims().id;
  EXPECT_EQ(read_profile_cache(folder, token, "", "band-namespace", key), document("Femke", 2, "band-namespace"));
  EXPECT_EQ(read_profile_cache(folder, token, "Femke", "band-namespace", "native"), std::nullopt);

  service->reply = std::nullopt;
  EXPECT_EQ(ask(get, "", ticket, "band-namespace")->at("cached"), document("Femke", 2, "band-namespace"));
}

}  // namespace
}  // namespace app::member_profile
