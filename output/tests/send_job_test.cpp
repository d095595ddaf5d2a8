#include "output/sending/send_job.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "core/tests/helpers.hpp"
#include "output/journal/job_steps.hpp"
#include "output/routes/messages.hpp"
#include "output/selection/selection_journal.hpp"
#include "output/tests/worker_fixture.hpp"

namespace output {
namespace {

using namespace std::chrono_literals;
using journal::Job;
using journal::Packet;
using testing::osc;
using testing::Receiver;
using core::testing::message_of;
namespace msg = messages;
using Clock = std::chrono::steady_clock;

class Sender : public testing::WorkerFixture {
 public:
  // send_job on a thread of its own, as the worker runs it, after the jobs
  // `before` it in the journal; the flags are the case's own so that a stop
  // raised in one case ends no other.
  void start(const Job& job, OutputFlags& flags, std::vector<Job> before = {}) {
    std::filesystem::remove(journal::journal_path(path("output.json")));
    peer_->allowed = true;
    before.push_back(job);
    put(std::move(before));
    reached_ = false;
    sending_ = std::thread([this, &flags, job] { result_ = send_job({flags, *state_, job, sessions_, parts_}); });
  }
  core::Result<void> finish() {
    sending_.join();
    return result_;
  }

  // The output lock as a stop takes it. A stop that finds the lock held
  // says so before it waits: the sender held at the seam may then go on.
  platform::Guarded<OutputState>::Access stop_lock() {
    if (auto free = state_->try_lock()) return std::move(*free);
    stop_reached();
    return state_->lock();
  }
  // The stop waits for the lock or is done.
  void stop_reached() {
    reached_ = true;
    reached_.notify_all();
  }
  void wait_for_the_stop() { reached_.wait(false); }

  rtpmidi::RtpMidiTable sessions_;
  SendParts parts_{library_, peer_, &library_->platform};

 private:
  std::thread sending_;
  core::Result<void> result_ = core::ok();
  std::atomic<bool> reached_ = false;
};

std::vector<Packet> plan(std::uint16_t port, std::initializer_list<std::uint32_t> at_ms) {
  std::vector<Packet> out;
  for (const auto at : at_ms) out.push_back(osc(at, port, 'a' + static_cast<std::uint8_t>(out.size())));
  return out;
}

// Sent jobs whose text comes near 1.7 MB, so that each save of the journal
// takes a while to write and flush.
std::vector<Job> heavy_history(std::uint16_t port) {
  std::vector<Job> jobs;
  for (unsigned n = 10; n < 26; ++n) {
    Job j = journal::testing::job(n, journal::phase::sent);
    j.packets.assign(1000, osc(0, port, 'z'));
    j.attempted = j.sent = 1000;
    jobs.push_back(std::move(j));
  }
  return jobs;
}

// The open jobs closed as a stop closes them; the caller holds the lock.
void settle_as_stopped(OutputState& state) {
  EXPECT_TRUE(journal::change_journal(state.journal, journal::journal_path(state.config_path), [](journal::Journal& j) {
                journal::settle_open_jobs(j, msg::output_stopped);
                return core::ok();
              }).ok());
}

// The flags of output switched off: what the sender sees before the journal.
void switch_off(Sender&, OutputFlags& f) {
  f.armed = false;
  f.generation.fetch_add(1);
}

// Output switched off as the stop button does it: the flags first, then the
// open jobs settled under the output lock.
void stop_output(Sender& s, OutputFlags& f) {
  switch_off(s, f);
  settle_as_stopped(*s.stop_lock());
}

// A new song without cues, as its choice records it: the generation raised
// and the open jobs settled, both under the output lock.
void choose_new_song(Sender& s, OutputFlags& f) {
  auto state = s.stop_lock();
  f.generation.fetch_add(1);
  EXPECT_TRUE(
      journal::change_journal(state->journal, journal::journal_path(state->config_path), [](journal::Journal& j) {
        return selection::record_selection(j, Job{}, journal::testing::uuid(99));
      }).ok());
}

// Read from disk as each datagram arrives, the journal has the packet
// marked attempted and the one before it counted, never more than one
// packet in doubt; between packets (the output lock taken, as every other
// change of the journal takes it) the file and the live journal agree and
// every packet begun is counted. The job ends with every packet counted.
TEST_F(Sender, JournalFollowsEachPacket) {
  struct Case {
    std::string name;
    bool slow_saves;
    std::initializer_list<std::uint32_t> at_ms;
  };
  Receiver gear;
  const Case cases[] = {
      {"quick saves, due at once", false, {0, 0, 0, 0}},
      {"quick saves, 5 ms apart", false, {0, 5, 10, 15}},
      {"slow saves, due at once", true, {0, 0, 0, 0}},
      {"slow saves, 5 ms apart", true, {0, 5, 10, 15}},
  };
  for (const auto& c : cases) {
    OutputFlags flags;
    flags.armed = true;
    const auto job = queued(1, plan(gear.port, c.at_ms));
    start(job, flags, c.slow_saves ? heavy_history(gear.port) : std::vector<Job>{});
    for (std::uint64_t k = 1; k <= job.packets.size(); ++k) {
      ASSERT_TRUE(gear.next(10s)) << c.name << ": packet " << k << " never came";
      const auto on_arrival = stored(1);
      EXPECT_GE(on_arrival.attempted, k) << c.name << " packet " << k;
      EXPECT_GE(on_arrival.sent + 1, k) << c.name << " packet " << k;
      EXPECT_LE(on_arrival.attempted, on_arrival.sent + 1) << c.name << " packet " << k;
      auto state = state_->lock();
      const auto& live = state->journal.jobs.back();
      const auto on_disk = stored(1);
      EXPECT_EQ(live.attempted, live.sent) << c.name << " after packet " << k;
      EXPECT_GE(live.sent, k) << c.name << " after packet " << k;
      EXPECT_EQ(std::make_tuple(on_disk.phase, on_disk.attempted, on_disk.sent),
                std::make_tuple(live.phase, live.attempted, live.sent))
          << c.name << " after packet " << k;
    }
    const auto result = finish();
    EXPECT_TRUE(result.ok()) << c.name << ": " << result.error().message;
    const auto end = stored(1);
    EXPECT_EQ(std::make_tuple(end.phase, end.attempted, end.sent),
              std::make_tuple(std::string("sent"), job.packets.size(), job.packets.size()))
        << c.name;
  }
}

// Each packet is due at its offset from the job's start, not from the
// packet before it. In a plan of 0/200/200/300 ms the third packet is due
// once the second is out: it goes at once, with only its check before it
// and no wait; from the second packet's time it would wait 200 ms, checked
// at every step. A loaded machine may make a packet late, never early.
TEST_F(Sender, PacketsAreDueFromTheJobsStart) {
  Receiver gear;
  OutputFlags flags;
  flags.armed = true;
  std::atomic<int> checks = 0;
  peer_->on_output_check = [&] { ++checks; };
  std::vector<int> checks_when_out;
  parts_.packet_out = [&](std::size_t) { checks_when_out.push_back(checks); };
  const auto job = queued(1, plan(gear.port, {0, 200, 200, 300}));
  const auto began = Clock::now();
  start(job, flags);
  std::vector<Clock::time_point> arrived;
  while (arrived.size() < job.packets.size() && gear.next(10s)) arrived.push_back(Clock::now());
  const auto result = finish();
  peer_->on_output_check = nullptr;
  parts_.packet_out = nullptr;
  EXPECT_TRUE(result.ok()) << result.error().message;
  ASSERT_EQ(arrived.size(), job.packets.size()) << "a packet never came";
  for (std::size_t i = 0; i < job.packets.size(); ++i)
    EXPECT_GE(arrived[i] - began, std::chrono::milliseconds(job.packets[i].at_ms)) << "packet " << i << " came early";
  ASSERT_EQ(checks_when_out.size(), job.packets.size());
  EXPECT_EQ(checks_when_out[2] - checks_when_out[1], 1) << "the third packet waited as if due after the second";
}

// A stop that comes while a packet is under way, its checks passed: before
// the packet's lock it keeps the packet back; while the packet is sent it
// waits for its count. The job is as the stop left it: "cancelled" with
// the stop's message, every packet that went out counted, nothing in
// doubt, and nothing goes out after the stop. The sender sees the stop at
// its next check.
TEST_F(Sender, StopWhileAPacketIsUnderway) {
  struct Case {
    std::string name;
    void (*run)(Sender&, OutputFlags&);
    std::string_view error;
    bool at_the_seam;  // else run by the second packet's last check, between it and the lock
    std::set<std::uint64_t> counted;
  };
  const Case cases[] = {
      {"output switched off after the second packet's checks", stop_output, msg::output_stopped, false, {1}},
      {"a new song after the second packet's checks", choose_new_song, msg::new_song_chosen, false, {1}},
      // The stop button raises its flags before it waits for the lock, so
      // the packet after the one being sent never goes.
      {"output switched off while the second packet is sent", stop_output, msg::output_stopped, true, {2}},
      // A new song raises its generation under the lock: the next packet
      // may take the lock before it and go out first.
      {"a new song while the second packet is sent", choose_new_song, msg::new_song_chosen, true, {2, 3}},
  };
  Receiver gear;
  for (const auto& c : cases) {
    OutputFlags flags;
    flags.armed = true;
    bool stopped = false;
    peer_->on_output_check = [&] {
      if (c.at_the_seam || stopped || state_->lock()->journal.jobs.back().sent != 1) return;
      stopped = true;
      c.run(*this, flags);
    };
    // The second packet is out and not counted: the stop runs beside the
    // sender, which stays here until the stop is done or waits for the lock.
    std::thread stopper;
    parts_.packet_out = [&](std::size_t i) {
      if (!c.at_the_seam || i != 1) return;
      stopper = std::thread([&] {
        c.run(*this, flags);
        stop_reached();
      });
      wait_for_the_stop();
    };
    start(queued(1, plan(gear.port, {0, 0, 0, 5000})), flags);
    const auto result = finish();
    if (stopper.joinable()) stopper.join();
    peer_->on_output_check = nullptr;
    parts_.packet_out = nullptr;
    EXPECT_EQ(message_of(result), msg::sending_stopped) << c.name;
    const auto end = stored(1);
    EXPECT_EQ(std::make_tuple(end.phase, end.error, end.attempted),
              std::make_tuple(std::string("cancelled"), std::string(c.error), end.sent))
        << c.name;
    EXPECT_TRUE(c.counted.contains(end.sent)) << c.name << ": " << end.sent << " counted";
    EXPECT_EQ(gear.all(50ms).size(), end.sent) << c.name << ": what went out";
  }
}

// A job that ends in the wait before its next packet has every packet that
// began counted: the sender leaves it "running" with nothing in doubt, and
// a job other code closed from the journal in the meantime is "cancelled".
// Nothing after the end goes out.
TEST_F(Sender, EndedInTheWait) {
  struct Case {
    std::string name;
    std::function<void(Sender&, OutputFlags&)> end;
    std::string error, phase;
  };
  const Case cases[] = {
      {"output switched off", switch_off, std::string(msg::sending_stopped), "running"},
      {"the program stops", [](Sender&, OutputFlags& f) { f.stop.raise(); }, std::string(msg::sending_stopped),
       "running"},
      {"no longer the leader", [](Sender& s, OutputFlags&) { s.peer_->allowed = false; },
       std::string(msg::not_a_leader), "running"},
      {"closed from the journal",
       [](Sender& s, OutputFlags& f) {
         // Under the lock, as a stop closes it; the app switches off before
         // it takes the lock, and either order is safe.
         auto state = s.state_->lock();
         switch_off(s, f);
         settle_as_stopped(*state);
       },
       std::string(msg::sending_stopped), "cancelled"},
  };
  Receiver gear;
  for (const auto& c : cases) {
    OutputFlags flags;
    flags.armed = true;
    start(queued(1, plan(gear.port, {0, 0, 5000, 5000})), flags);
    ASSERT_TRUE(gear.next(10s) && gear.next(10s)) << c.name;
    c.end(*this, flags);
    const auto result = finish();
    EXPECT_EQ(result.ok() ? "" : result.error().message, c.error) << c.name;
    const auto end = stored(1);
    EXPECT_EQ(std::make_tuple(end.phase, end.attempted, end.sent), std::make_tuple(c.phase, 2ul, 2ul)) << c.name;
    EXPECT_TRUE(gear.all(50ms).empty()) << c.name;
  }
}

}  // namespace
}  // namespace output
