// A song choice's cues reach real peers on loopback through the whole
// output: the service, its worker thread, the RTP-MIDI responder for MIDI
// (commands read by python3-mido) and oscdump (liblo) for OSC; a cue that
// went out is never sent again, not even after a restart; and a stop at
// any point of a cue leaves it with what went out counted.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/messages.hpp"
#include "output/service.hpp"
#include "output/tests/oscdump.hpp"
#include "output/tests/rtpmidi_responder.hpp"
#include "output/tests/service_fakes.hpp"
#include "output/tests/temp_folder.hpp"
#include "platform/tests/udp_ports.hpp"
#include "platform/tests/waiting.hpp"

namespace output {
namespace {

using namespace std::chrono_literals;
using core::json::Value;
using core::testing::message_of;
namespace msg = messages;
using core::testing::song_id;
using platform::test::eventually;
using platform::test::free_udp_port;

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const auto b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// oscdump's line without its time tag.
std::string message_part(const std::string& line) {
  auto rest = line.substr(line.find(' ') + 1);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  return rest;
}

class CueDelivery : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    using namespace core::testing;
    std::vector<core::presets::Step> steps;
    for (std::uint8_t i = 0; i < 14; ++i) steps.push_back(control_step("Synth", i % 3 == 0 ? 10 : 0, 20 + i, i));
    steps.push_back(program_step("Synth", 0, 9));
    std::vector<std::uint8_t> sysex{0xF0, 0x7D};
    sysex.resize(1500, 0x11);
    sysex.push_back(0xF7);
    steps.push_back(raw_step("Synth", 5, sysex));
    auto preset = make_preset(preset_uuid(1), steps);
    for (int i = 0; i < 4; ++i) preset.trigger.osc.push_back(osc_message("Licht", "/scene/" + std::to_string(i)));
    library_->show.put(preset);
    auto s = song(1, "Nummer 1");
    s.presets = {preset_uuid(1)};
    library_->show.put(s);
    library_->show.document.trigger_settings.selection_action = true;
  }

  std::shared_ptr<OutputService> start() {
    auto made = OutputService::start(path("output.json"), ServiceParts{library_, peer_, nullptr, &library_->platform});
    EXPECT_TRUE(made.ok()) << made.error().message;
    return made.ok() ? *made : nullptr;
  }
  Value routes(std::uint16_t midi_port, std::uint16_t osc_port) const {
    return Value{{"routes", Value::array({
                                Value{{"key", "midi:named:Synth"},
                                      {"name", "Synth"},
                                      {"transport", "rtp_midi"},
                                      {"host", "127.0.0.1"},
                                      {"port", midi_port}},
                                Value{{"key", "osc:Licht"},
                                      {"name", "Licht"},
                                      {"transport", "osc"},
                                      {"host", "127.0.0.1"},
                                      {"port", osc_port}},
                            })}};
  }
  std::optional<journal::Journal> stored() {
    auto j = journal::load(path("output-journal.json"));
    return j.ok() && *j ? std::optional(**j) : std::nullopt;
  }
  // The journal once its last job closed, or after 10 s.
  journal::Journal settled() {
    for (int i = 0; i < 1000; ++i) {
      if (const auto j = stored(); j && !j->jobs.empty() && !journal::is_open_phase(j->jobs.back().phase)) return *j;
      std::this_thread::sleep_for(10ms);
    }
    return stored().value_or(journal::Journal{});
  }

  std::shared_ptr<testing::TestLibrary> library_ = std::make_shared<testing::TestLibrary>();
  std::shared_ptr<testing::TestPeer> peer_ = std::make_shared<testing::TestPeer>();
};

TEST_F(CueDelivery, SongChoiceReachesGearOnceAcrossRestart) {
  testing::Responder synth("ok");
  ASSERT_TRUE(synth.ready());
  const auto oscdump = testing::start_oscdump();
  ASSERT_TRUE(oscdump) << "oscdump did not bind a port";

  auto service = start();
  ASSERT_TRUE(service);
  ASSERT_TRUE(service->handle_action("output/routes", routes(synth.control().port, oscdump->port)).ok());
  ASSERT_TRUE(service->handle_action("output/arm", Value::object()).ok());
  const auto chosen = service->on_song_selected("song/select", {{"id", song_id(1)}});
  ASSERT_TRUE(chosen.ok()) << chosen.error().message;

  const auto j = settled();
  ASSERT_EQ(j.jobs.size(), 1u);
  const auto& job = j.jobs[0];
  EXPECT_EQ(job.phase, "sent") << job.error;
  EXPECT_EQ(job.sent, job.packets.size());
  std::vector<std::string> midi, osc;
  for (const auto& p : job.packets) (p.transport == "osc" ? osc : midi).push_back(hex(p.bytes));
  EXPECT_EQ(midi.size(), 17u);  // 16 messages, the SysEx in two segments
  EXPECT_EQ(osc.size(), 4u);

  service.reset();  // ends the session: "BY" to both ports
  std::vector<std::string> expected{"control IN", "control BY", "data IN", "data CK 0", "data CK 2"};
  for (const auto& m : midi) expected.push_back("data MIDI " + m);
  expected.push_back("data BY");
  EXPECT_EQ(synth.events(), expected);
  for (int i = 0; i < 4; ++i) {
    const auto line = oscdump->program->read_line(2s);
    ASSERT_TRUE(line) << "oscdump printed nothing for OSC cue " << i;
    EXPECT_EQ(message_part(*line), "/scene/" + std::to_string(i) + " i 1");
  }

  // A new start reads the journal and sends nothing again.
  service = start();
  ASSERT_TRUE(service);
  ASSERT_TRUE(service->handle_action("output/arm", Value::object()).ok());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(stored()->jobs, j.jobs);
  EXPECT_TRUE(synth.events().empty());
  EXPECT_FALSE(oscdump->program->read_line(200ms));
}

// The MIDI messages the responder reports until none came for `quiet`, or
// until `want` came.
std::size_t midi_events(testing::Responder& synth, std::chrono::milliseconds quiet, std::size_t want = SIZE_MAX) {
  std::size_t n = 0;
  while (n < want) {
    const auto e = synth.next(want == SIZE_MAX ? quiet : 10s);
    if (!e) break;
    if (e->contains("midi")) ++n;
  }
  return n;
}

// Whether a MIDI message reaches the responder within `limit`.
bool midi_within(testing::Responder& synth, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    const auto e = synth.next(left);
    if (!e) return false;
    if (e->contains("midi")) return true;
  }
}

// Holds the output worker in its next output check once armed, until
// released, so that a stop comes at a known point of its job; the test's
// own calls, which ask the same check, pass.
class WorkerHold {
 public:
  void arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }
  // The peer side's output check.
  void at_check() {
    if (std::this_thread::get_id() == test_thread_) return;
    std::unique_lock lock(mutex_);
    if (!armed_) return;
    armed_ = false;
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
  }
  [[nodiscard]] bool wait_held() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return held_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    armed_ = held_ = false;
    changed_.notify_all();
  }

 private:
  const std::thread::id test_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool held_ = false;
};

// Output/disarm (the stop button's road), the peer side's stop and a new
// song choice, each before the first packet's mark, while a packet's mark
// is saved and its count is not yet, and between packets: the job closes
// "cancelled" with every packet that went out counted, nothing is in
// doubt, and nothing goes out after the stop. The worker is free at once,
// not only at the next packet's time: the next song's cue goes out.
TEST_F(CueDelivery, StopsAtEachPointOfACue) {
  using namespace core::testing;
  testing::Responder synth("ok");
  ASSERT_TRUE(synth.ready());
  // Song 2: two packets at once, a third after 10 s; song 3: its first
  // packet after 10 s; song 4: no cues; song 5: one packet at once.
  library_->show.put(make_preset(preset_uuid(2), {control_step("Synth", 0, 1, 1), control_step("Synth", 0, 2, 2),
                                                  control_step("Synth", 10'000, 3, 3)}));
  library_->show.put(make_preset(preset_uuid(3), {control_step("Synth", 10'000, 4, 4)}));
  library_->show.put(make_preset(preset_uuid(5), {control_step("Synth", 0, 5, 5)}));
  for (const auto& [n, presets] :
       {std::pair{2, std::vector{preset_uuid(2)}}, std::pair{3, std::vector{preset_uuid(3)}},
        std::pair{4, std::vector<std::string>{}}, std::pair{5, std::vector{preset_uuid(5)}}}) {
    auto s = song(n, "Nummer " + std::to_string(n));
    s.presets = presets;
    library_->show.put(s);
  }
  const auto hold = std::make_shared<WorkerHold>();
  peer_->on_output_check = [hold] { hold->at_check(); };
  auto service = start();
  ASSERT_TRUE(service);
  // Declared after the service: no held worker outlives the test, as the
  // service's end waits for it.
  const struct Unhold {
    WorkerHold& hold;
    ~Unhold() { hold.release(); }
  } unhold{*hold};
  ASSERT_TRUE(service->handle_action("output/routes", routes(synth.control().port, free_udp_port())).ok());

  struct Stop {
    std::string name;
    std::function<std::string()> run;  // its refusal, empty when it took effect
    // The job's error: the stopper's own; after a disarm also the sender's,
    // whose end the worker may record before the disarm takes the lock.
    std::vector<std::string_view> errors;
    bool armed_after;
  };
  const Stop stops[] = {
      {"output/disarm",
       [&] { return message_of(service->handle_action("output/disarm", Value::object())); },
       {msg::output_stopped, msg::sending_stopped},
       false},
      {"the peer side's stop",
       [&] { return message_of(peer_->hook()); },
       {msg::output_stopped, msg::sending_stopped},
       false},
      {"a new song",
       [&] {
         return message_of(service->on_song_selected("song/select", {{"id", song_id(4)}}));
       },
       {msg::new_song_chosen},
       true},
  };
  struct Point {
    std::string name;
    int song;
    bool held;                    // the worker held in the job's first check until the stop is done
    std::function<void()> reach;  // what the stop waits for
    std::uint64_t counted;
  };
  const auto job_of = [&](int song) {
    const auto j = stored();
    for (auto it = j ? j->jobs.rbegin() : std::vector<journal::Job>::reverse_iterator(); j && it != j->jobs.rend();
         ++it)
      if (it->song_id == song_id(song)) return *it;
    return journal::Job{};
  };
  const Point points[] = {
      // The stop lands while the worker has the job but has sent nothing:
      // it closes the job before the worker could end it.
      {"before the first mark", 3, true, [&] { ASSERT_TRUE(hold->wait_held()); }, 0},
      {"between a mark and its count", 2, false,
       [&] { ASSERT_TRUE(eventually([&] { return job_of(2).attempted >= 2; })); }, 2},
      {"between packets", 2, false,
       [&] {
         ASSERT_EQ(midi_events(synth, 0ms, 2), 2u);
         // The sender waits 10 s for the third packet: the status and the
         // file show both packets counted.
         const auto status = service->status_document();
         ASSERT_TRUE(status.ok());
         const auto job = job_of(2);
         const auto& shown = (*status)["jobs"];
         const auto it = std::find_if(shown.begin(), shown.end(), [&](const Value& j) { return j["id"] == job.id; });
         ASSERT_NE(it, shown.end());
         EXPECT_EQ(std::make_pair((*it)["attempted"], (*it)["sent"]), std::make_pair(Value(2), Value(2)));
         EXPECT_EQ(std::make_pair(job.attempted, job.sent), std::make_pair(2ul, 2ul));
       },
       2},
  };
  // The worker sees a stop within a step of its wait; a loaded machine
  // still ends the job well within this, and far before the next packet.
  constexpr auto free_within = 3s;
  const auto worker_free = [&] {
    const auto status = service->status_document();
    return status.ok() && (*status)["active"].is_null();
  };
  for (const auto& stop : stops) {
    for (const auto& point : points) {
      const auto name = stop.name + ", " + point.name;
      ASSERT_TRUE(service->on_song_selected("song/select", {{"id", song_id(4)}}).ok()) << name;
      ASSERT_TRUE(service->handle_action("output/arm", Value::object()).ok()) << name;
      if (point.held) hold->arm();
      ASSERT_TRUE(service->on_song_selected("song/select", {{"id", song_id(point.song)}}).ok()) << name;
      point.reach();
      ASSERT_EQ(stop.run(), "") << name;
      hold->release();
      // The worker is done with the job once it no longer shows as active;
      // a worker that only sees the stop at the next packet's time is
      // waited for, so that the service can end.
      EXPECT_TRUE(eventually(worker_free, free_within)) << name << ": the worker still has the job";
      ASSERT_TRUE(eventually(worker_free)) << name;
      const auto job = job_of(point.song);
      EXPECT_EQ(std::make_tuple(job.phase, job.attempted, job.sent),
                std::make_tuple(std::string("cancelled"), point.counted, point.counted))
          << name;
      EXPECT_NE(std::find(stop.errors.begin(), stop.errors.end(), job.error), stop.errors.end())
          << name << ": " << job.error;
      EXPECT_EQ(service->flags().armed.load(), stop.armed_after) << name;
      const auto after_reach = point.name == "between packets" ? 0 : point.counted;
      EXPECT_EQ(midi_events(synth, 300ms), after_reach) << name << ": sent after the stop";
      if (!stop.armed_after) {
        ASSERT_TRUE(service->handle_action("output/arm", Value::object()).ok()) << name;
      }
      ASSERT_TRUE(service->on_song_selected("song/select", {{"id", song_id(5)}}).ok()) << name;
      EXPECT_TRUE(midi_within(synth, free_within)) << name << ": the next song's cue did not go out at once";
      ASSERT_TRUE(eventually([&] { return job_of(5).phase == "sent" && worker_free(); })) << name;
    }
  }
}

}  // namespace
}  // namespace output
