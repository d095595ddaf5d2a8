// The bridge route dispatcher against fake services: which grants reach
// which routes, the library exchange, show mode and the sample commands,
// mostly with a read-only band-wide link.

#include "app/bridge_routes/route.hpp"

#include <gtest/gtest.h>

#include "app/bridge_routes/json_forms.hpp"
#include "app/bridge_routes/library_exchange.hpp"
#include "app/bridge_routes/messages.hpp"
#include "app/bridge_routes/state_version.hpp"
#include "app/tests/fakes.hpp"
#include "core/following/leader_stamp.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;
using testing::Events;
namespace msg = messages;

// The one browser id for the claims, the `choice` of each stamp and the expected event texts, so a
// request and its stamp agree by default.
const std::string browser = "9d3f2a1b-6c4e-4f5a-8b7c-0d1e2f3a4b5c";

// A library whose digest moves on an import of the package "new", whose
// export is "package-<n>", with an online agenda and a sample route a test
// may set.
class ExchangeLibrary final : public core::view::LibraryAccess {
 public:
  explicit ExchangeLibrary(std::shared_ptr<Events> events) : events_(std::move(events)) {}

  // Logs the path before looking at the body, so even a refused import leaves an event. "bad"
  // fails with the version unmoved, and "new" raises it at each import, not just the first.
  // Another text counts as a successful import that changes nothing.
  core::Result<Value> run_action(std::string_view path, Value body) override {
    events_->push_back(std::string(path));
    if (path == "sync/import_text") {
      if (body.at("text") == "bad") return core::fail("Synchronisatiepakket ongeldig");
      if (body.at("text") == "new") ++version_;
      return Value{{"imported", true}};
    }
    if (path == "sync/export_text") return Value("package-" + std::to_string(version_));
    return core::fail("Onbekende actie");
  }
  // Derived from the same counter as the export text, so after one import of "new" the digest is
  // "digest-1" and the package "package-1". Reading it logs no event.
  std::string library_digest() const override { return "digest-" + std::to_string(version_); }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
  core::live::LiveLibrary* live_library() override { return &live; }
  core::view::LibraryFacts library_facts(std::uint64_t) override {
    core::view::LibraryFacts facts;
    facts.sample_route = sample_route;
    return facts;
  }

  // Public so that a test can put an online agenda straight into the document the routes read.
  core::live::LiveLibrary live;
  std::string sample_route = "usb";

 private:
  std::shared_ptr<Events> events_;
  int version_ = 0;
};

struct Routes {
  // Must stay the first member: members are initialised in declaration order, and the fakes below
  // take this log in their initialisers.
  std::shared_ptr<Events> events = std::make_shared<Events>();
  // A borrowed pointer into the object that `library` owns. It dangles once the last hold on that
  // library is released.
  ExchangeLibrary* library_access = nullptr;
  std::shared_ptr<LibraryState> library;
  std::shared_ptr<testing::FakePeer> peer = std::make_shared<testing::FakePeer>(events);
  std::shared_ptr<testing::FakeCloud> cloud = std::make_shared<testing::FakeCloud>(events);
  std::shared_ptr<testing::FakeOutput> output = std::make_shared<testing::FakeOutput>(events);
  // Starts as a band-wide, read-only setlist link: no member and not writable. Tests change single
  // fields from here, so a refusal can be put down to the field they touched.
  browser_bridge::server::Claims claims{
      1, "6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60", browser, "", "setlist", std::nullopt, false, "band", "issuer", 0, 0};

  Routes() {
    auto access = std::make_unique<ExchangeLibrary>(events);
    // The raw pointer has to be taken before the move on the next line, which leaves `access`
    // empty.
    library_access = access.get();
    library = std::make_shared<LibraryState>(std::move(access));
    peer->status = Value{{"id", "own"}, {"name", "Toetsen"}, {"leadership", nullptr}, {"peers", Value::array()}};
  }
  // Built anew for each request, so a pointer that a test resets is gone from the next call on.
  [[nodiscard]] RouteServices services() const { return {library, peer, cloud, output}; }
  core::Result<Value> call(std::string_view path, const Value& body) {
    // Clearing first means the events seen after a call belong to that request alone. A test that
    // counts events must do so before its next call.
    events->clear();
    return route(services(), claims, path, body);
  }
  // A request that unexpectedly succeeds gives "answered " and its JSON, which equals none of the
  // expected messages, so the failed comparison shows what came back.
  std::string refusal(std::string_view path, const Value& body) {
    const auto answer = call(path, body);
    return answer ? "answered " + answer->dump() : answer.error().message;
  }
};

// A well-formed stamp as an object with the keys version, leader, milliseconds, counter and
// choice. Its choice is the claims' own browser, while its leader is another id.
Value stamp_value() {
  return core::following::leader_to_value({1, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 1'700'000'000'000, 3, browser});
}

// A mix grant or a personal link reaches no route; a band-wide link only
// the four families.
TEST(BridgeRoutes, GrantsAndPaths) {
  Routes r;
  const std::pair<const char*, Value> paths[] = {
      {"library/exchange", Value::object()},
      {"show/mode", {{"mode", "self"}}},
      {"output/samples_status", Value::object()},
  };
  for (const auto& [path, body] : paths) {
    r.claims.service = "mix";
    EXPECT_EQ(r.refusal(path, body), msg::no_access) << path;
    // Restoring the service before setting the member leaves the personal link as the one reason
    // for the next refusal.
    r.claims.service = "setlist";
    r.claims.member = "Bas";
    EXPECT_EQ(r.refusal(path, body), msg::no_access) << path;
    r.claims.member.reset();
    // The same path and body now answer, which shows that the two refusals above came from the
    // grant and not from the request.
    EXPECT_TRUE(r.call(path, body)) << path;
  }
  // With a good grant, an unknown key, a body that is no object, an unknown name within a family
  // and a bare family prefix all get the same answer as a missing grant.
  for (const auto& [path, body] : std::vector<std::pair<const char*, Value>>{{"library/exchange", {{"force", true}}},
                                                                             {"library/exchange", Value::array()},
                                                                             {"library/export", Value::object()},
                                                                             {"song/select", Value::object()},
                                                                             {"show/other", Value::object()},
                                                                             {"output/", Value::object()}})
    EXPECT_EQ(r.refusal(path, body), msg::no_access) << path;
}

// A read-only link exchanges without a store; the full package comes when
// its digest differs, none when it matches.
TEST(BridgeRoutes, ExchangeReadOnly) {
  Routes r;
  const auto full = r.call("library/exchange", Value::object());
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(*full, (Value{{"digest", "digest-0"},
                          {"store", "package-0"},
                          {"source", nullptr},
                          {"position", nullptr},
                          {"sharing", false},
                          {"source_name", "Bandapparaat"},
                          {"leadership", nullptr},
                          {"agenda", nullptr}}));
  // The browser already holds "digest-0", so the answer leaves the package out. Without a digest,
  // as in the first call, it is sent.
  EXPECT_EQ((*r.call("library/exchange", {{"digest", "digest-0"}}))["store"], nullptr);
  EXPECT_EQ(r.refusal("library/exchange", {{"store", "new"}}), msg::read_and_follow_only);
  // The refused store must not have reached the import: one import of "new" would have made this
  // "digest-1".
  EXPECT_EQ(r.library_access->library_digest(), "digest-0");
  EXPECT_TRUE(r.call("library/exchange", {{"store", 7}}));  // not a text: ignored
}

// A writable link's package: its size limit, its import, and the changed
// flag and cloud sync only when the digest moved.
TEST(BridgeRoutes, ExchangeImport) {
  Routes r;
  r.claims.writable = true;
  // One byte over the limit is refused before a service is called, hence the empty event log.
  // Exactly the limit is accepted below.
  EXPECT_EQ(r.refusal("library/exchange", {{"store", std::string(most_package_bytes + 1, 'x')}}),
            msg::package_too_large);
  EXPECT_TRUE(r.events->empty());
  ASSERT_TRUE(r.call("library/exchange", {{"store", std::string(most_package_bytes, 'x')}}));
  // The import of the x's succeeds but leaves the digest at "digest-0", so neither the flag nor
  // the sync may follow from success alone.
  EXPECT_EQ(std::count(r.events->begin(), r.events->end(), "changed flag"), 0);
  EXPECT_EQ(std::count(r.events->begin(), r.events->end(), "sync requested"), 0);
  // The sent digest is the one the library has only after this import. The store comes back null
  // because the comparison is made afterwards; against the earlier "digest-0" the package would
  // have been returned.
  const auto changed = r.call("library/exchange", {{"store", "new"}, {"digest", "digest-1"}});
  ASSERT_TRUE(changed);
  EXPECT_EQ((*changed)["digest"], "digest-1");
  EXPECT_EQ((*changed)["store"], nullptr);
  EXPECT_EQ(std::count(r.events->begin(), r.events->end(), "changed flag"), 1);
  EXPECT_EQ(std::count(r.events->begin(), r.events->end(), "sync requested"), 1);
  EXPECT_EQ(r.refusal("library/exchange", {{"store", "bad"}}), "Synchronisatiepakket ongeldig");
}

// The shared position with its source's name, the leadership and the
// online agenda unless the browser has its fetch already.
TEST(BridgeRoutes, ExchangePositionAndAgenda) {
  Routes r;
  // Setting a shown position is what turns `sharing` to true. Its source id is looked up among the
  // peers of the status for `source_name`.
  r.peer->shown = peer::FollowedPosition{"lead-1", {"s", 5, {"song-1", std::nullopt, std::nullopt}}};
  r.peer->status["peers"] = {{{"id", "lead-1"}, {"name", "Drums"}}};
  r.peer->status["leadership"] = stamp_value();
  core::agenda::Cache agenda;
  agenda.fetched_at = "2026-12-16T10:00:00Z";
  agenda.events.push_back(core::agenda::Event{});
  agenda.events.back().title = "Optreden";
  r.library_access->live.library.document.online_agenda = agenda;

  // A null `agenda_at` says the browser has no agenda yet, so it is sent. The matching fetch time
  // below gives null, and so does a body without the key, which does not ask for it.
  const auto answer = r.call("library/exchange", {{"agenda_at", nullptr}});
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["source"], "lead-1");
  EXPECT_EQ((*answer)["source_name"], "Drums");
  EXPECT_EQ((*answer)["sharing"], true);
  EXPECT_EQ((*answer)["position"], stamped_position_to_json(r.peer->shown->position));
  EXPECT_EQ((*answer)["leadership"], stamp_value());
  EXPECT_EQ((*answer)["agenda"], agenda_cache_to_json(agenda));
  EXPECT_EQ((*answer)["agenda"]["events"][0]["title"], "Optreden");
  EXPECT_EQ((*r.call("library/exchange", {{"agenda_at", agenda.fetched_at}}))["agenda"], nullptr);
  EXPECT_EQ((*r.call("library/exchange", Value::object()))["agenda"], nullptr);
  // The source is still "lead-1", but no peer carries that id now, so the name falls back to the
  // general one used when there is no source.
  r.peer->status["peers"] = Value::array();
  EXPECT_EQ((*r.call("library/exchange", Value::object()))["source_name"], "Bandapparaat");
}

// A read-only link may follow and lead the show; bodies and stamps are
// read strictly.
TEST(BridgeRoutes, ShowReadOnly) {
  Routes r;
  // For a mode the stamp is optional: without `expected` the request still reaches the peer, which
  // is told that there was none.
  const auto mode = r.call("show/mode", {{"mode", "follow"}});
  ASSERT_TRUE(mode) << mode.error().message;
  EXPECT_EQ(*mode, (Value{{"leadership", nullptr}, {"source", "dev-1"}}));
  EXPECT_EQ(r.events->back(), "set mode " + browser + " follow without stamp");
  ASSERT_TRUE(r.call("show/mode", {{"mode", "lead"}, {"expected", stamp_value()}}));
  EXPECT_EQ(r.events->back(), "set mode " + browser + " lead with stamp");

  // A stamp may also come as an array of its five values. The order of the keys in this loop is
  // the order in which they are read, so it must not change.
  Value array_stamp = Value::array();
  for (const char* key : {"version", "leader", "milliseconds", "counter", "choice"})
    array_stamp.push_back(stamp_value()[key]);
  const Value position{{"current", "song-1"}, {"set", nullptr}, {"index", nullptr}};
  ASSERT_TRUE(r.call("show/position", {{"expected", array_stamp}, {"position", position}}));
  // Both ids in this text are the same constant, so the check cannot tell which of them came from
  // the stamp and which from the claims.
  EXPECT_EQ(r.events->back(), "show mode " + browser + " " + browser + " song-1");

  Value too_new = stamp_value();
  // Just past what one unsigned byte holds; the rest of the stamp stays valid, so the refusal can
  // only come from the version.
  too_new["version"] = 256;
  struct Case {
    const char* path;
    Value body;
    std::string_view message;
  };
  // Each body breaks one rule. A position needs a stamp, so absent and null are both refused,
  // unlike for a mode. Surplus keys are answered with the message of the route's main argument,
  // bad_mode or bad_position.
  const Case cases[] = {
      {"show/mode", {{"mode", 3}}, msg::bad_mode},
      {"show/mode", Value::object(), msg::bad_mode},
      {"show/mode", {{"mode", "self"}, {"extra", 1}}, msg::bad_mode},
      {"show/mode", {{"mode", "lead"}, {"expected", too_new}}, msg::bad_stamp},
      {"show/position", {{"position", position}}, msg::bad_stamp},
      {"show/position", {{"expected", nullptr}, {"position", position}}, msg::bad_stamp},
      {"show/position", {{"expected", stamp_value()}}, msg::bad_position},
      {"show/position", {{"expected", stamp_value()}, {"position", {{"current", 3}}}}, msg::bad_position},
      {"show/position", {{"expected", stamp_value()}, {"position", position}, {"x", 1}}, msg::bad_position},
  };
  for (const auto& c : cases) EXPECT_EQ(r.refusal(c.path, c.body), c.message) << c.body.dump();

  r.peer.reset();
  // With a running peer this path gives no_access, as in GrantsAndPaths. The other message here
  // shows that the peer is checked before the path.
  EXPECT_EQ(r.refusal("show/other", Value::object()), msg::peer_stopped);
}

// Sample commands: device audio never, the status always (telling a
// browser that does not lead that it cannot start samples), the rest only
// for a writable leader; `expected` never reaches the output.
TEST(BridgeRoutes, Samples) {
  Routes r;
  // Makes the leader check fail until it is cleared further down, so the order of the refusals
  // between can be read from their messages.
  r.peer->leader_check_failure = std::string(peer::messages::leadership_taken);
  r.output->action_reply = Value{{"settings", {{"can_start", true}}}, {"route", "usb"}};
  const auto status = r.call("output/samples_status", {{"expected", stamp_value()}});
  ASSERT_TRUE(status) << status.error().message;
  // The output itself said `can_start` is true; the failed leader check overrules it and adds the
  // reason.
  EXPECT_EQ((*status)["settings"], (Value{{"can_start", false}, {"permission_error", msg::samples_leader_only}}));
  EXPECT_EQ(r.output->last_body, Value::object());

  // The link is read-only and does not lead. The read-only message wins, so that check comes
  // first; once writable, the same body gets the leader's message.
  EXPECT_EQ(r.refusal("output/samples_play", {{"sample", "a"}}), msg::samples_read_only);
  r.claims.writable = true;
  EXPECT_EQ(r.refusal("output/samples_play", {{"sample", "a"}}), peer::messages::leadership_taken);
  // The leader check would still fail here, so a body naming the device route is refused before
  // it.
  EXPECT_EQ(r.refusal("output/samples_play", {{"route", "device"}}), msg::android_audio);
  r.peer->leader_check_failure.clear();
  // Refused even for a writable leader, so no grant opens this command.
  EXPECT_EQ(r.refusal("output/samples_download", Value::object()), msg::android_audio);
  const auto played = r.call("output/samples_play", {{"sample", "a"}, {"expected", stamp_value()}});
  ASSERT_TRUE(played);
  EXPECT_EQ((*played)["settings"]["can_start"], true);
  EXPECT_EQ(r.output->last_body, (Value{{"sample", "a"}}));
  EXPECT_EQ(r.refusal("output/samples_status", Value::array()), msg::bad_sample_command);
  EXPECT_EQ(r.refusal("output/samples_play", {{"expected", 5}}), msg::bad_stamp);

  // The body names no route now; the library's own sample route is enough to refuse playing, while
  // the status still answers.
  r.library_access->sample_route = "device";
  EXPECT_EQ(r.refusal("output/samples_play", {{"sample", "a"}}), msg::android_audio);
  EXPECT_TRUE(r.call("output/samples_status", Value::object()));
  r.output.reset();
  EXPECT_EQ(r.refusal("output/samples_status", Value::object()), msg::app_stopped);
}

// Gone services answer their own message; the library lock is not taken
// for a refused store.
TEST(BridgeRoutes, GoneServices) {
  Routes r;
  r.library.reset();
  EXPECT_EQ(r.refusal("library/exchange", Value::object()), msg::app_stopped);
  EXPECT_EQ(state_version(r.services()), std::nullopt);
  r.peer.reset();
  // With the library also gone the peer's message is given, so the peer is checked first.
  EXPECT_EQ(r.refusal("library/exchange", Value::object()), msg::peer_stopped);
}

// The version is the compact four-element text; it stays while nothing
// changes and only its first element moves with a new revision.
TEST(BridgeRoutes, StateVersion) {
  Routes r;
  const auto first = state_version(r.services());
  // The elements are the library digest, the shown position with its source, the stored leader
  // stamp and the agenda's fetch time, each null when there is none.
  EXPECT_EQ(first, R"(["digest-0",null,null,null])");
  EXPECT_EQ(state_version(r.services()), first);
  r.claims.writable = true;
  ASSERT_TRUE(r.call("library/exchange", {{"store", "new"}}));
  EXPECT_EQ(state_version(r.services()), R"(["digest-1",null,null,null])");

  r.peer->shown = peer::FollowedPosition{"lead-1", {"s", 5, {"song-1", std::nullopt, std::nullopt}}};
  r.peer->stored_stamp = core::following::Leader{1, "lead-1", 5, 0, browser};
  core::agenda::Cache agenda;
  agenda.fetched_at = "2026-12-16T10:00:00Z";
  r.library_access->live.library.document.online_agenda = agenda;
  // The position element is itself a pair of source id and stamped position. Comparing with
  // `dump()` pins the text byte for byte, so added spacing or another order of elements would
  // count as a new version.
  const Value expected{"digest-1",
                       {"lead-1", stamped_position_to_json(r.peer->shown->position)},
                       core::following::leader_to_value(*r.peer->stored_stamp),
                       agenda.fetched_at};
  EXPECT_EQ(state_version(r.services()), expected.dump());
}

// The own id names the own device even when a peer carries the same id.
TEST(BridgeRoutes, PeerName) {
  const Value status{
      {"id", "a"},
      {"name", "Zelf"},
      {"peers", {{{"id", "a"}, {"name", "Ander"}}, {{"id", "b"}, {"name", 5}}, {{"id", "c"}, {"name", "C"}}}}};
  // Two entries carry the id "a": the status's own name "Zelf" is taken before the peers are
  // searched.
  EXPECT_EQ(peer_name(status, "a"), "Zelf");
  // The peer exists but its name is a number, which counts as no name. An unknown id and a status
  // that is no object give the same empty result.
  EXPECT_EQ(peer_name(status, "b"), std::nullopt);
  EXPECT_EQ(peer_name(status, "c"), "C");
  EXPECT_EQ(peer_name(status, "d"), std::nullopt);
  EXPECT_EQ(peer_name(Value::array(), "a"), std::nullopt);
}

}  // namespace
}  // namespace app::bridge_routes
