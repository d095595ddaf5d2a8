/*
 * Stands in for the library, peer, cloud and output services and wires them into an AppContext
 * that tests can pass to the app's own code. FakeApp hands one shared event list to the four
 * fakes, so calls to different services end up in a single sequence that a test compares whole.
 * Tests steer the fakes through public fields set beforehand: a non-empty failure text makes the
 * matching calls fail, other fields hold the answer to give. A call that is made to fail is still
 * recorded first. Time comes from FakeClock and stands still until a test moves it.
 */
#pragma once
// Test doubles for the app's services: each records what was asked of it
// into one shared event list, so that a test can check what happened and in
// which order.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/activity/clock.hpp"
#include "app/context.hpp"
#include "core/json/reader.hpp"
#include "core/json/written_answer.hpp"
#include "platform/call.hpp"

namespace app::testing {

using Events = std::vector<std::string>;

// A reply's text read back as a value, for comparing replies by value.
inline core::Result<core::json::Value> parsed(const core::Result<platform::ReplyText>& reply) {
  // A failed reply keeps its own message, so a test can compare the error text on the parsed
  // result just as on the raw one.
  if (!reply.ok()) return core::fail(reply.error().message);
  const std::string text = reply->text();
  auto value = core::json::read(text, text.size());
  // The unreadable text goes into the message, so a failing test shows what came back.
  if (!value) return core::fail("reply is no JSON: " + text);
  return std::move(value).value();
}

// Both readings are public, so a test can also set one of them apart from the other; the steady
// one starts at the clock's zero point.
class FakeClock final : public ActivityClock {
 public:
  std::chrono::steady_clock::time_point monotonic_now() const override { return monotonic; }
  std::int64_t unix_seconds_now() const override { return unix_seconds; }
  // Moves both readings by the same amount: six hours adds 21,600 to unix_seconds and the same
  // span to monotonic.
  void advance(std::chrono::seconds by) {
    monotonic += by;
    unix_seconds += by.count();
  }

  std::chrono::steady_clock::time_point monotonic{};
  std::int64_t unix_seconds = 1'700'000'000;
};

// A library whose digest changes when an action says so: an action reply
// {"change": true} moves the digest; {"fail": "text"} in the body fails.
class FakeLibrary final : public core::view::LibraryAccess {
 public:
  // The fake shares ownership of the list, so its destructor can still write to it whatever the
  // order of teardown.
  explicit FakeLibrary(std::shared_ptr<Events> events) : events_(std::move(events)) {}
  ~FakeLibrary() override { events_->push_back("library released"); }

  // The body scripts the outcome. Only the presence of "change" counts, so {"change": false} moves
  // the digest too. "fail" is tested first and leaves the version alone; "change" is tested before
  // "reply" and "written", so one body can both move the digest and choose the answer. "fail" and
  // "written" must hold text.
  core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) override {
    events_->push_back("library " + std::string(path) + " " + body.dump());
    if (body.is_object() && body.contains("fail")) return core::fail(body["fail"].get_ref<const std::string&>());
    if (body.is_object() && body.contains("change")) ++version_;
    if (body.is_object() && body.contains("reply")) return body["reply"];
    if (body.is_object() && body.contains("written"))
      return core::json::written_answer(body["written"].get<std::string>());
    // Without a scripted answer the reply names the path, with neither "state" nor
    // "playback_songs" in it.
    return core::json::Value{{"done", std::string(path)}};
  }
  // Reading the digest is itself an event, which lets a test see whether the caller compared it
  // before and after an action. With one change in between, the two readings are "0" and "1".
  std::string library_digest() const override {
    events_->push_back("digest");
    return std::to_string(version_);
  }
  // Goes through library_digest(), so asking for the facts records "digest" as well. The number
  // passed in is ignored.
  core::view::LibraryFacts library_facts(std::uint64_t) override {
    core::view::LibraryFacts facts;
    facts.digest = library_digest();
    facts.id = id;
    facts.name = name;
    return facts;
  }
  // Takes the version directly instead of calling library_digest(), so building a status adds no
  // "digest" event to the list a test compares.
  core::Result<core::json::ObjectPieces> status_view() override {
    core::json::ObjectPieces view;
    view.set_members(
        core::json::Value{{"digest", std::to_string(version_)}, {"playback_songs", core::json::Value::array()}});
    return view;
  }

  // The device identity's id and name.
  std::string id;
  std::string name;

 private:
  std::shared_ptr<Events> events_;
  int version_ = 0;
};

// Answers from its fields without any network. The plain getters status_snapshot(),
// device_recently_seen(), output_gate() and leadership() record nothing, so reading them does not
// disturb an exact comparison of events.
class FakePeer final : public PeerService {
 public:
  explicit FakePeer(std::shared_ptr<Events> events) : events_(std::move(events)) {}
  ~FakePeer() override { events_->push_back("peer released"); }

  // action_failure goes before network_failure when both are set. The body is neither recorded nor
  // used.
  core::Result<core::json::Value> network_action(std::string_view path, const core::json::Value&) override {
    events_->push_back("peer " + std::string(path));
    if (!action_failure.empty()) return core::fail(action_failure);
    if (!network_failure.empty()) return core::fail(network_failure);
    return core::json::Value{{"peer_reply", std::string(path)}};
  }
  core::Result<core::json::Value> status_snapshot() override { return status; }
  core::Result<bool> device_recently_seen() override { return following; }
  std::shared_ptr<output::PeerGate> output_gate() override { return nullptr; }
  // The hook runs after the event and before the answer, so a test can change something while the
  // exchange is under way. A missing snapshot comes back as JSON null.
  core::Result<core::json::Value> profile_exchange(std::string_view namespace_name, std::string_view member,
                                                   const std::optional<core::json::Value>& snapshot) override {
    events_->push_back("profile exchange " + std::string(namespace_name) + " " + std::string(member));
    if (during_exchange) during_exchange();
    return core::json::Value{{"member", std::string(member)}, {"snapshot", snapshot ? *snapshot : nullptr}};
  }
  // The support requests share support_answer(): device "d1", member "Anna" and administrator true
  // record "peer remote d1 Anna admin" and answer {"support": "remote d1 Anna admin"}.
  core::Result<core::json::Value> request_diagnosis(std::string_view device, std::string_view member,
                                                    bool administrator) override {
    return support_answer("remote " + std::string(device) + " " + std::string(member) + " " +
                          (administrator ? "admin" : "member"));
  }
  core::Result<core::json::Value> remote_status(std::string_view member, bool administrator,
                                                std::string_view request_id) override {
    return support_answer("remote_status " + std::string(member) + " " + (administrator ? "admin" : "member") + " " +
                          std::string(request_id));
  }
  core::Result<core::json::Value> list_pending_requests() override { return support_answer("pending"); }
  // Keeps the last diagnosis given. An answer without one empties the field again, so the event's
  // "with" or "without" is what tells a refusal from no call at all.
  core::Result<core::json::Value> answer_diagnosis_request(std::string_view request_id,
                                                           std::optional<core::json::Value> diagnosis) override {
    answered = diagnosis;
    return support_answer("answer " + std::string(request_id) + (diagnosis ? " with" : " without"));
  }
  core::Result<core::json::Value> support_report() override {
    events_->push_back("support report");
    return band_report;
  }
  // Fails on network_failure but not on action_failure, so a test can break the network actions
  // and still join a band.
  core::Result<void> join_band(std::string_view code, std::string_view leader) override {
    events_->push_back("join band " + std::string(code) + " " + std::string(leader));
    if (!network_failure.empty()) return core::fail(network_failure);
    return core::ok();
  }
  // Succeeds even while network_failure is set.
  core::Result<bool> restore_band_link(std::string_view code, std::string_view leader) override {
    events_->push_back("restore band " + std::string(code) + " " + std::string(leader));
    return true;
  }
  core::Result<std::optional<peer::FollowedPosition>> followed_position() override {
    events_->push_back("followed position");
    return shown;
  }
  // Records only whether a stamp was presented, not its content; the outcome depends on
  // leader_check_failure alone.
  core::Result<void> ensure_still_leader(std::string_view choice,
                                         const std::optional<core::following::Leader>& presented) override {
    events_->push_back("still leader " + std::string(choice) + (presented ? " with stamp" : " without stamp"));
    if (!leader_check_failure.empty()) return core::fail(leader_check_failure);
    return core::ok();
  }
  core::Result<std::optional<core::following::Leader>> leadership() override { return stored_stamp; }
  core::Result<core::json::Value> soundcheck_input(const std::optional<core::json::Value>& exchange,
                                                   std::string_view member) override {
    events_->push_back("soundcheck " + std::string(member) + (exchange ? " with exchange" : " read"));
    return core::json::Value{{"member", std::string(member)}, {"exchange", exchange ? *exchange : nullptr}};
  }
  // The callback runs only once the leader check has passed. With leader_check_failure set it is
  // never called, so the selection leaves no trace in the library; otherwise its result, failure
  // included, is the answer.
  core::Result<core::json::Value> select_song_as_leader(
      const core::following::Leader& presented,
      const std::function<core::Result<core::json::Value>()>& select) override {
    events_->push_back("select as leader " + presented.choice);
    if (!leader_check_failure.empty()) return core::fail(leader_check_failure);
    return select();
  }
  // A position without a current song is recorded as "-".
  core::Result<core::json::Value> show_mode(std::string_view browser, const core::following::Leader& presented,
                                            const core::show::ShowPosition& position) override {
    events_->push_back("show mode " + std::string(browser) + " " + presented.choice + " " +
                       position.current.value_or("-"));
    return core::json::Value{{"shown", true}};
  }
  // The answer is mode_answer whatever mode was asked for; the requested mode is seen only in the
  // event.
  core::Result<core::json::Value> set_mode(std::string_view browser, std::string_view mode,
                                           const std::optional<core::following::Leader>& presented) override {
    events_->push_back("set mode " + std::string(browser) + " " + std::string(mode) +
                       (presented ? " with stamp" : " without stamp"));
    return mode_answer;
  }
  void mark_changed() override { events_->push_back("changed flag"); }
  void on_sleep_change(bool asleep) override { events_->push_back(asleep ? "peer asleep" : "peer awake"); }

  core::json::Value status = {{"name", ""}};
  core::json::Value band_report = {{"outdated", core::json::Value::array()}, {"unknown_count", 0}};
  std::optional<core::json::Value> answered;
  bool following = false;
  // When not empty, the message with which network_action() and join_band() fail.
  std::string network_failure;
  std::string action_failure;  // the network actions' only
  std::optional<peer::FollowedPosition> shown;
  // When not empty, the message with which ensure_still_leader() and select_song_as_leader() fail.
  std::string leader_check_failure;
  std::optional<core::following::Leader> stored_stamp;
  core::json::Value mode_answer = {{"network", {{"id", "dev-1"}, {"leadership", nullptr}}}};
  // Left empty, profile_exchange() goes straight on to its answer.
  std::function<void()> during_exchange;

 private:
  core::Result<core::json::Value> support_answer(std::string event) {
    // The event is copied into the list before the next line moves it into the reply; the other
    // way round the list would get a moved-from text.
    events_->push_back("peer " + event);
    return core::json::Value{{"support", std::move(event)}};
  }

  std::shared_ptr<Events> events_;
};

// Without a token it acts as an unlinked device. status() and access_token() record nothing.
class FakeCloud final : public CloudWorker {
 public:
  explicit FakeCloud(std::shared_ptr<Events> events) : events_(std::move(events)) {}
  ~FakeCloud() override { events_->push_back("cloud released"); }

  core::Result<core::json::Value> handle_action(std::string_view path, const core::json::Value&) override {
    events_->push_back("cloud " + std::string(path));
    return core::json::Value{{"cloud_reply", std::string(path)}};
  }
  void request_sync() override { events_->push_back("sync requested"); }
  core::Result<core::json::Value> status() override { return status_document; }
  void on_sleep_change(bool asleep) override { events_->push_back(asleep ? "cloud asleep" : "cloud awake"); }
  std::optional<std::string> access_token() override { return token; }
  core::Result<bool> refresh_agenda() override {
    events_->push_back("agenda refresh");
    return agenda_fetched;
  }
  // The release of a hold reads "cloud released hold", to keep it apart from the destructor's
  // "cloud released".
  void set_hold(bool held) override { events_->push_back(held ? "cloud held" : "cloud released hold"); }

  std::optional<std::string> token;
  // Holds a whole result, so a test can also make the agenda refresh fail.
  core::Result<bool> agenda_fetched = false;
  core::json::Value status_document = {{"linked", false}};

 private:
  std::shared_ptr<Events> events_;
};

class FakeOutput final : public OutputService {
 public:
  explicit FakeOutput(std::shared_ptr<Events> events) : events_(std::move(events)) {}
  ~FakeOutput() override { events_->push_back("output released"); }

  // last_body keeps the latest body for inspection, because the event names only the path.
  // action_reply, once set, replaces the answer for any path.
  core::Result<core::json::Value> handle_action(std::string_view path, const core::json::Value& body) override {
    events_->push_back("output " + std::string(path));
    last_body = body;
    if (action_reply) return *action_reply;
    return core::json::Value{{"output_reply", std::string(path)}};
  }
  // The attempt is recorded even when it is refused, so a test can tell a refused disarm from one
  // that was not tried.
  core::Result<void> disarm() override {
    events_->push_back("disarm");
    if (!disarm_failure.empty()) return core::fail(disarm_failure);
    return core::ok();
  }
  core::Result<core::json::Value> status_document() override { return core::json::Value{{"armed", false}}; }
  // Passes the selection on to the library through run_library_action(), so "selection handler
  // song/select" comes before "library song/select {}" in the list.
  core::Result<core::json::Value> on_song_selected(LibraryState& library, std::string_view path,
                                                   const core::json::Value& body) override {
    events_->push_back("selection handler " + std::string(path));
    CORE_TRY(auto outcome, run_library_action(library, path, body, false));
    return std::move(outcome.reply);
  }
  void on_sleep_change(bool asleep) override { events_->push_back(asleep ? "output asleep" : "output awake"); }

  std::string disarm_failure;
  core::json::Value last_body;
  std::optional<core::json::Value> action_reply;

 private:
  std::shared_ptr<Events> events_;
};

// A context of fakes. The activity record's sleep/wake callback records
// "sleep" and "wake" only.
struct FakeApp {
  FakeApp() : context(std::make_shared<AppContext>()) {
    context->data_folder = "/data";
    context->library = std::make_shared<LibraryState>(std::make_unique<FakeLibrary>(events));
    // The context holds the service by its interface; the member beside it keeps the fake's own
    // type, so that tests can reach its fields.
    context->peer = peer = std::make_shared<FakePeer>(events);
    context->cloud = std::make_shared<FakeCloud>(events);
    context->output = output = std::make_shared<FakeOutput>(events);
    context->bridge = {nullptr, "Webbrug start niet"};
    // The callback captures the list's shared pointer and not the FakeApp. It does not pass the
    // change on, so the fakes' on_sleep_change() is not called from here.
    context->activity = std::make_shared<AppActivity>(
        clock, [events = events](bool asleep) { events->push_back(asleep ? "sleep" : "wake"); });
  }

  // Puts the app to sleep through the idle rule.
  void fall_asleep() {
    // The clock has to move first: tick() is what makes the activity look at the time that has
    // passed.
    clock.advance(std::chrono::hours(6));
    context->activity->tick();
  }

  std::shared_ptr<Events> events = std::make_shared<Events>();
  // Declared before the context and so destroyed after it: the activity inside the context works
  // on this very clock.
  FakeClock clock;
  std::shared_ptr<AppContext> context;
  std::shared_ptr<FakePeer> peer;
  std::shared_ptr<FakeOutput> output;
};

}  // namespace app::testing
