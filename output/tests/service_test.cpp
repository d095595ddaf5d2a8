/*
 * Runs a real output service over a temporary folder, with a fake library and a fake peer side,
 * and checks song choices, prepared jobs, recovery, status, discovery and switching off. A test
 * sets the fakes' answers, drives the service through its song and action calls, and then compares
 * the reply with the journal read back from disk. The fixture owns the fakes and the clock, so a
 * test can change what the service sees after it has started. Sending needs routes and an armed
 * service, which is why many cases begin from the helper that does both, in that order.
 */
#include "output/service.hpp"

#include <gtest/gtest.h>

#include "core/actions/run_action.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/presets/plan_fixture.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"
#include "output/tests/service_fakes.hpp"
#include "output/tests/temp_folder.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;
using core::testing::message_of;
using core::testing::song_id;
using testing::TestLibrary;
using testing::TestPeer;

// The reply's warning text; empty when it has none (the library writes null).
std::string warning_of(const Value& reply) {
  const auto* text = core::json::text_member(reply, "warning");
  return text ? *text : "";
}

const std::string preset_a = core::testing::preset_uuid(1);

// The fakes and the folder last for one test, so a second service started in the same test meets
// the files and the peer answers the first one left.
class Service : public testing::TempFolder {
 protected:
  // The two preset steps on Synth are the source of the two packets the cases expect: program 5
  // becomes C0 05 and controller 7 with value 90 becomes B0 07 5A.
  void SetUp() override {
    TempFolder::SetUp();
    auto& show = library_->show;
    show.put(core::testing::make_preset(
        preset_a, {core::testing::program_step("Synth", 0, 5), core::testing::control_step("Synth", 100, 7, 90)}));
    // Both songs carry the same preset, so a case can move from one to the other and still get a
    // plan of two packets.
    for (int i = 1; i <= 2; ++i) {
      auto s = core::testing::song(i, "Nummer " + std::to_string(i));
      s.presets = {preset_a};
      show.put(s);
    }
    // With this on, choosing a song queues its job without further action; PrepareAndExecute turns
    // it off to choose a song without one.
    show.document.trigger_settings.selection_action = true;
  }

  // A failed start is recorded as a test failure and gives null. Callers use the pointer
  // unchecked, so the failure to look at is the one reported here.
  std::shared_ptr<OutputService> start() {
    // The clock reads the fixture's `now_` on each call, so a test moves the service's time by
    // changing that field. The lambda holds the fixture's address, so the service must not outlive
    // the fixture.
    auto service = OutputService::start(path("output.json"), ServiceParts{library_, peer_, nullptr, &library_->platform,
                                                                          [this] { return now_; }, false});
    EXPECT_TRUE(service.ok());
    return service.ok() ? *service : nullptr;
  }
  // The route's name matches the "Synth" of the preset steps; its host comes back in the queued
  // packets.
  static Value routes_body() {
    return Value::parse(
        R"({"routes":[{"key":"midi:named:Synth","name":"Synth","transport":"rtp_midi","host":"127.0.0.1","port":5004}]})");
  }
  // Arming succeeds here because the fake peer by default allows output and follows no one; a test
  // that changes those answers first would fail in this helper.
  std::shared_ptr<OutputService> armed() {
    auto s = start();
    EXPECT_TRUE(s->handle_action("output/routes", routes_body()).ok());
    EXPECT_TRUE(s->handle_action("output/arm", Value::object()).ok());
    return s;
  }
  // Reads the file rather than the service's memory, so a match proves that the change was saved.
  // Nothing is checked before the two dereferences: call it only when a readable journal exists.
  journal::Journal stored_journal() { return **journal::load(path("output-journal.json")); }

  std::shared_ptr<TestLibrary> library_ = std::make_shared<TestLibrary>();
  std::shared_ptr<TestPeer> peer_ = std::make_shared<TestPeer>();
  std::chrono::steady_clock::time_point now_{};
};

// A song choice queues exactly the planned packets, in order, once.
TEST_F(Service, SongChoiceQueuesItsPlan) {
  auto s = armed();
  const auto reply = s->on_song_selected("song/select", {{"id", song_id(1)}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(warning_of(*reply), "");
  const auto j = stored_journal();
  ASSERT_EQ(j.jobs.size(), 1u);
  const auto& job = j.jobs[0];
  EXPECT_EQ(job.phase, "queued");
  EXPECT_EQ(job.song_id, song_id(1));
  EXPECT_EQ(job.title, "Nummer 1");
  // The job carries the id of the event the library has just recorded for this choice, and the
  // journal keeps the same id as its last selection. A job is thereby tied to one choice, not
  // merely to a song.
  EXPECT_EQ(job.automatic_event, library_->show.live.events.back().event_id);
  EXPECT_EQ(j.last_selection_event, job.automatic_event);
  ASSERT_EQ(job.packets.size(), 2u);
  // In MIDI a program change is a status byte and one data byte, a control change a status byte
  // and two, hence the different lengths.
  EXPECT_EQ(job.packets[0].bytes, (std::vector<std::uint8_t>{0xC0, 5}));
  EXPECT_EQ(job.packets[1].bytes, (std::vector<std::uint8_t>{0xB0, 7, 90}));
  EXPECT_LE(job.packets[0].at_ms, job.packets[1].at_ms);
  EXPECT_EQ(job.packets[0].route, "Synth");
  EXPECT_EQ(job.packets[0].host, (core::text::Ipv4{127, 0, 0, 1}));

  // Choosing the current song again makes no new choice and no job.
  ASSERT_TRUE(s->on_song_selected("song/select", {{"id", song_id(1)}}).ok());
  EXPECT_EQ(stored_journal().jobs.size(), 1u);
  // The next song stops the open job and queues its own.
  ASSERT_TRUE(s->on_song_selected("song/select", {{"id", song_id(2)}}).ok());
  const auto next = stored_journal();
  ASSERT_EQ(next.jobs.size(), 2u);
  // The first job was still queued, with no packet in doubt, so it closes as cancelled and stays
  // in the journal ahead of the new one.
  EXPECT_EQ(next.jobs[0].phase, "cancelled");
  EXPECT_EQ(next.jobs[0].error, msg::new_song_chosen);
  EXPECT_EQ(next.jobs[1].phase, "queued");
}

// With output off the song is chosen, nothing is queued and the reply says why.
TEST_F(Service, OutputOffWarns) {
  auto s = start();
  const auto reply = s->on_song_selected("song/select", {{"id", song_id(1)}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ((*reply)["warning"], msg::cues_paused);
  // The warning does not undo the choice: the song is current although no cue was queued, and no
  // journal file has been made for it.
  EXPECT_EQ(library_->show.document.current, song_id(1));
  EXPECT_FALSE(std::filesystem::exists(path("output-journal.json")));

  // Following another device refuses the choice itself, unlike output being off, which only adds a
  // warning.
  peer_->following = true;
  EXPECT_EQ(message_of(s->on_song_selected("song/select", {{"id", song_id(2)}})), msg::stop_following_first);
  // Cleared again so that what follows depends on `allowed` alone.
  peer_->following = false;
  peer_->allowed = false;  // may choose, never gets cues or a warning
  const auto quiet = s->on_song_selected("song/select", {{"id", song_id(2)}});
  ASSERT_TRUE(quiet.ok());
  EXPECT_EQ(warning_of(*quiet), "");
  EXPECT_EQ(message_of(s->handle_action("output/arm", Value::object())), msg::not_a_leader);
}

// Prepare, then execute: once; a second execute, a stale slot or a changed
// library is refused.
TEST_F(Service, PrepareAndExecute) {
  auto s = armed();
  EXPECT_EQ(message_of(s->handle_action("output/prepare", {{"id", song_id(1)}})), msg::choose_song_first);
  // Keeps the choice from queuing a job, so the prepared job is the only one; the count of one
  // after the execute relies on this.
  library_->show.document.trigger_settings.selection_action = false;
  ASSERT_TRUE(s->on_song_selected("song/select", {{"id", song_id(1)}}).ok());
  // Song 1 is current, so preparing song 2 is refused even though it exists and has the same
  // preset.
  EXPECT_EQ(message_of(s->handle_action("output/prepare", {{"id", song_id(2)}})), msg::choose_this_song);

  auto prepared = s->handle_action("output/prepare", {{"id", song_id(1)}});
  ASSERT_TRUE(prepared.ok()) << prepared.error().message;
  // The total counts packets and the route list names destinations: two packets to one route give
  // 2 and a single "Synth".
  EXPECT_EQ((*prepared)["total"], 2);
  EXPECT_EQ((*prepared)["route"], Value::array({"Synth"}));
  const auto id = (*prepared)["job_id"].get<std::string>();
  EXPECT_EQ(stored_journal().jobs.back().phase, "prepared");

  // Executing moves the prepared job on to queued instead of adding another. It also uses up the
  // slot, so the same id is refused the second time and the journal still holds one job.
  ASSERT_TRUE(s->handle_action("output/execute", {{"job_id", id}}).ok());
  EXPECT_EQ(stored_journal().jobs.back().phase, "queued");
  EXPECT_EQ(message_of(s->handle_action("output/execute", {{"job_id", id}})), msg::slot_expired);
  EXPECT_EQ(stored_journal().jobs.size(), 1u);

  // A job may wait while another is queued: settle it first.
  ASSERT_TRUE(s->disarm().ok());
  ASSERT_TRUE(s->handle_action("output/arm", Value::object()).ok());
  auto second = s->handle_action("output/prepare", {{"id", song_id(1)}});
  ASSERT_TRUE(second.ok());
  // Song 3 has nothing to do with the prepared job, yet adding it is enough: the preparation holds
  // for the library as it was, not just for its own song.
  library_->show.put(core::testing::song(3, "Nieuw"));  // a new revision in the library
  EXPECT_EQ(message_of(s->handle_action("output/execute", {{"job_id", (*second)["job_id"]}})), msg::preparation_stale);

  auto third = s->handle_action("output/prepare", {{"id", song_id(1)}});
  ASSERT_TRUE(third.ok());
  // The clock moves by exactly 60 seconds without any waiting, and a slot of that age already
  // counts as expired.
  now_ += std::chrono::seconds(60);
  EXPECT_EQ(message_of(s->handle_action("output/execute", {{"job_id", (*third)["job_id"]}})), msg::slot_expired);
}

// Start recovers what an earlier run left open and sends none of it again.
TEST_F(Service, StartRecovers) {
  journal::Journal left;
  // One job in each phase that counts as open, saved before the service starts so that it finds
  // them as an earlier run's.
  left.jobs = {journal::testing::job(1, journal::phase::prepared), journal::testing::job(2, journal::phase::queued),
               journal::testing::job(3, journal::phase::running)};
  ASSERT_TRUE(journal::save(left, path("output-journal.json")).ok());
  auto s = start();
  const auto j = stored_journal();
  EXPECT_EQ(j.jobs[0].phase, "cancelled");
  EXPECT_EQ(j.jobs[0].error, msg::expired_after_restart);
  // A job found queued at the start ends as uncertain, whereas DisarmSettles expects one queued
  // and stopped within the same run to be cancelled.
  EXPECT_EQ(j.jobs[1].phase, "uncertain");
  EXPECT_EQ(j.jobs[2].error, msg::stopped_during_sending);
  ASSERT_TRUE(s->handle_action("output/routes", routes_body()).ok());
  ASSERT_TRUE(s->handle_action("output/arm", Value::object()).ok());
  // Read anew after routes and arming, since switching output on must not bring a recovered job
  // back to an open phase.
  for (const auto& job : stored_journal().jobs) EXPECT_FALSE(journal::is_open_phase(job.phase)) << job.id;
}

// The status document: every member, the routes, the jobs newest first.
TEST_F(Service, StatusDocument) {
  auto s = armed();
  const auto doc = s->status_document();
  ASSERT_TRUE(doc.ok()) << doc.error().message;
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc->items()) keys.push_back(k);
  // The whole list is compared, order included, so a member added to or dropped from the document
  // must be changed here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"active", "armed", "automatic", "band_configured", "cue_owner",
                                            "cue_owner_name", "cue_peers", "discovered", "discovering", "eligible",
                                            "error", "jobs", "local_song", "native_connection", "navigation",
                                            "owns_cue_token", "permission_error", "routes"}));
  EXPECT_EQ((*doc)["armed"], true);
  EXPECT_EQ((*doc)["automatic"], true);
  // The fake peer's snapshot gives "pc-1" both as this device's id and as the root of the cue
  // owner, under the name "Laptop"; the next two values agree with that.
  EXPECT_EQ((*doc)["owns_cue_token"], true);
  EXPECT_EQ((*doc)["cue_owner_name"], "Laptop");
  EXPECT_EQ((*doc)["error"], "");
  // Arming alone makes no job, so there is none to show as active.
  EXPECT_EQ((*doc)["active"], nullptr);
  EXPECT_EQ((*doc)["routes"].size(), 1u);
  EXPECT_EQ((*doc)["discovering"], false);
  EXPECT_EQ((*doc)["navigation"], Value::parse(R"({"index":null,"pairs":{}})"));
}

// The peer side's hook switches output off, and a refused hook fails the
// start; a damaged file blocks output.
TEST_F(Service, HookAndBlocked) {
  auto s = armed();
  // The service handed over its hook while starting; the test calls it directly, in the peer
  // side's place.
  ASSERT_TRUE(peer_->hook);
  ASSERT_TRUE(peer_->hook().ok());
  EXPECT_FALSE(s->flags().armed.load());
  // The fake peer keeps the hook after the service is released, so the hook must cope with a
  // service that is gone.
  s.reset();
  EXPECT_TRUE(peer_->hook().ok());  // after the release: nothing happens

  peer_->hook_refused = true;
  // The peer side's own error text reaches the caller of the start unchanged.
  const auto refused =
      OutputService::start(path("output.json"), ServiceParts{library_, peer_, nullptr, &library_->platform});
  EXPECT_EQ(refused.error().message, "Herstart de bandapp");
  peer_->hook_refused = false;

  // An unfinished JSON array cannot be parsed. The service still starts, but refuses routes,
  // arming and even switching off, and the last check shows that none of these overwrote the
  // damaged file.
  write(path("output-journal.json"), "[");
  auto blocked = start();
  EXPECT_EQ(message_of(blocked->handle_action("output/routes", routes_body())), msg::journal_damaged);
  EXPECT_EQ(message_of(blocked->handle_action("output/arm", Value::object())), msg::journal_damaged);
  EXPECT_EQ(blocked->disarm().error().message, msg::journal_damaged);
  EXPECT_EQ(slurp(path("output-journal.json")), "[");
}

// A browser that starts or refuses, and says when it was shut down.
class TestBrowser final : public platform::mdns::MdnsBrowser {
 public:
  // The count lives in the test because the service owns the browser and may destroy it before the
  // test looks; the counter must outlive each browser made with it.
  TestBrowser(bool starts, int* shut) : starts_(starts), shut_(shut) {}
  core::Result<std::shared_ptr<platform::mdns::EventChannel>> browse(std::string_view) override {
    if (!starts_) return core::fail("no multicast");
    return std::make_shared<platform::mdns::EventChannel>(16);
  }
  // Counts calls instead of setting a flag, so a second shutdown of the same browser would show up
  // in the expected numbers.
  void shutdown() override { ++*shut_; }

 private:
  bool starts_;
  int* shut_;
};

// The dispatcher: sleep, the show gate, unknown paths, and the actions
// that need no leader.
TEST_F(Service, Dispatch) {
  // The factory captures both variables by reference and reads `browser_starts` each time it makes
  // a browser, so changing it later affects the next discovery. They are declared before the
  // service so that they outlive it.
  bool browser_starts = false;
  int shut = 0;
  auto made = OutputService::start(
      path("output.json"),
      ServiceParts{library_, peer_, [&] { return std::make_unique<TestBrowser>(browser_starts, &shut); },
                   &library_->platform, [this] { return now_; }, false});
  ASSERT_TRUE(made.ok());
  auto s = *made;
  // The same unknown path is tried three times: it is refused first for output being off, then for
  // want of a chosen song, and only with both in place as unknown.
  EXPECT_EQ(message_of(s->handle_action("output/whatever", Value::object())), msg::arm_first);
  // A job id of the wrong type counts as missing, while a text that matches no job counts as an
  // expired preparation.
  EXPECT_EQ(message_of(s->handle_action("output/cancel", {{"job_id", 5}})), msg::job_id_missing);
  EXPECT_EQ(message_of(s->handle_action("output/cancel", {{"job_id", "x"}})), msg::preparation_expired);
  EXPECT_EQ(message_of(s->handle_action("output/routes", Value::object())), msg::routes_invalid);
  EXPECT_EQ((*s->handle_action("output/native_status", Value::object()))["available"], false);

  EXPECT_EQ(message_of(s->handle_action("output/discover", Value::object())), msg::discovery_failed);
  browser_starts = true;
  const auto discovering = s->handle_action("output/discover", Value::object());
  ASSERT_TRUE(discovering.ok());
  EXPECT_EQ((*discovering)["discovering"], true);
  EXPECT_EQ((*discovering)["discovered"], Value::array());
  EXPECT_EQ(shut, 1);  // the one that could not browse
  ASSERT_TRUE(s->disarm().ok());
  // Switching output off also ends a running discovery, which brings the count to two.
  EXPECT_EQ(shut, 2);
  EXPECT_EQ((*s->status_document())["discovering"], false);

  ASSERT_TRUE(s->handle_action("output/routes", routes_body()).ok());
  ASSERT_TRUE(s->handle_action("output/arm", Value::object()).ok());
  EXPECT_EQ(message_of(s->handle_action("output/whatever", Value::object())), msg::choose_song_first);
  ASSERT_TRUE(s->on_song_selected("song/select", {{"id", song_id(1)}}).ok());
  EXPECT_EQ(message_of(s->handle_action("output/whatever", Value::object())), msg::unknown_action);
  EXPECT_EQ(message_of(s->on_song_selected("song/edit", Value::object())), msg::not_a_song_choice);

  s->set_sleeping(true);
  // Sleep refuses even switching off, while the status can still be asked for.
  EXPECT_EQ(message_of(s->handle_action("output/disarm", Value::object())), msg::asleep);
  EXPECT_TRUE(s->handle_action("output/status", Value::object()).ok());
}

// Switching off settles the open jobs: uncertain when a packet may have
// gone out, cancelled otherwise; the journal is written even with none.
TEST_F(Service, DisarmSettles) {
  journal::Journal left;
  // A job already sent is closed, so the first switch-off has nothing to settle.
  left.jobs = {journal::testing::job(1, journal::phase::sent)};
  ASSERT_TRUE(journal::save(left, path("output-journal.json")).ok());
  auto s = armed();
  // Removed after arming, so the file found below can only have been written by the switch-off.
  std::filesystem::remove(path("output-journal.json"));
  ASSERT_TRUE(s->handle_action("output/disarm", Value::object()).ok());
  EXPECT_TRUE(std::filesystem::exists(path("output-journal.json")));
  EXPECT_FALSE(s->flags().armed.load());
  // Taken after the switch-off, so the comparison below covers arming alone.
  const auto generation = s->flags().generation.load();

  ASSERT_TRUE(s->handle_action("output/arm", Value::object()).ok());
  EXPECT_EQ(s->flags().generation.load(), generation);  // arming does not count
  ASSERT_TRUE(s->on_song_selected("song/select", {{"id", song_id(1)}}).ok());
  ASSERT_TRUE(s->disarm().ok());
  const auto j = stored_journal();
  EXPECT_EQ(j.jobs.back().phase, "cancelled");
  EXPECT_EQ(j.jobs.back().error, msg::output_stopped);
  // The old job survives the removal of the file because the service wrote its journal from
  // memory, and settling leaves a closed job as it was.
  EXPECT_EQ(j.jobs.front().phase, "sent");
}

}  // namespace
}  // namespace output
