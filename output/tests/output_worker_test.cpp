#include "output/worker/output_worker.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "output/routes/messages.hpp"
#include "output/tests/rtpmidi_responder.hpp"
#include "output/tests/worker_fixture.hpp"

namespace output {
namespace {

namespace msg = messages;
using namespace std::chrono_literals;
using journal::Job;
using journal::Packet;

class Worker : public testing::WorkerFixture {};

using testing::osc;
using testing::Receiver;

// Two queued jobs go out one per cycle, in journal order, each packet at
// its time, and each ends "sent" with its plan entry gone.
TEST_F(Worker, SendsQueuedJobsInOrder) {
  Receiver gear;
  put({queued(1, {osc(0, gear.port, 'a'), osc(40, gear.port, 'b')}), queued(2, {osc(0, gear.port, 'c')})});
  state_->lock()->pending_navigation[journal::testing::uuid(1)] = {};
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(worker_.cycle(), worker_wait);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 40ms);
  EXPECT_EQ(stored(1).phase, "sent");
  EXPECT_EQ(std::make_pair(stored(1).attempted, stored(1).sent), std::make_pair(2ul, 2ul));
  EXPECT_EQ(stored(2).phase, "queued");
  EXPECT_TRUE(snapshot().pending_navigation.empty());
  EXPECT_FALSE(snapshot().active);
  ASSERT_EQ(worker_.cycle(), worker_wait);
  EXPECT_EQ(stored(2).phase, "sent");
  const auto got = gear.all();
  ASSERT_EQ(got.size(), 3u);
  const std::string tags{char(got[0].back()), char(got[1].back()), char(got[2].back())};
  EXPECT_EQ(tags, "abc");
  ASSERT_EQ(worker_.cycle(), worker_wait);  // nothing queued: nothing sent
  EXPECT_TRUE(gear.all(50ms).empty());
}

// How a failed job ends, and when output goes off.
TEST_F(Worker, FailedJobs) {
  struct Case {
    std::string name;
    std::function<void(Worker&, Job&)> arrange;
    std::string error, phase, shown;
    bool armed_after;
    std::uint64_t generation_after;
  };
  Receiver gear;
  const std::string locked = "Verzendregistratie ongeldig; uitvoer blijft uit";
  const Case cases[] = {
      {"older generation", [](Worker&, Job& j) { j.generation = 0; }, std::string(msg::sending_stopped), "failed", "",
       true, 1},
      {"library changed", [](Worker&, Job& j) { j.digest = std::string(64, 'b'); }, std::string(msg::library_changed),
       "failed", "", false, 2},
      {"not a leader", [](Worker& w, Job&) { w.peer_->allowed = false; }, std::string(msg::not_a_leader), "failed", "",
       false, 2},
      {"android",
       [](Worker&, Job& j) {
         j.packets[0].transport = "android_midi";
         j.packets[0].android = Target{};
       },
       std::string(msg::android_unavailable), "failed", "", false, 2},
      {"journal locked",
       [&](Worker& w, Job&) {
         auto s = w.state_->lock();
         s->blocked = true;
         s->error = locked;
       },
       locked, "queued", locked, false, 3},
  };
  for (const auto& c : cases) {
    flags_->armed = true;
    flags_->generation = 1;
    peer_->allowed = true;
    {
      auto s = state_->lock();
      s->blocked = false;
      s->error.clear();
    }
    std::filesystem::remove(journal::journal_path(path("output.json")));
    Job job = queued(1, {osc(0, gear.port, 'a')});
    put({});
    c.arrange(*this, job);
    put({job});
    ASSERT_EQ(worker_.cycle(), worker_wait) << c.name;
    const auto after = snapshot();
    EXPECT_EQ(after.journal.jobs[0].phase, c.phase) << c.name;
    if (c.phase != "queued") {
      EXPECT_EQ(stored(1).error, c.error) << c.name;
    }
    EXPECT_EQ(after.error, c.shown) << c.name;
    EXPECT_EQ(flags_->armed.load(), c.armed_after) << c.name;
    EXPECT_EQ(flags_->generation.load(), c.generation_after) << c.name;
    EXPECT_TRUE(gear.all(30ms).empty()) << c.name;
  }
}

// Every packet is checked on its own, also among packets due at once: the
// MIDI role handed to another device, a changed library or the peer side
// no longer letting this device send, once the first packet is counted,
// stops the job before the second. What went out is counted, so the job
// ends "cancelled" with that check's message, and output goes off.
TEST_F(Worker, EachPacketDueAtOnceIsChecked) {
  struct Case {
    std::string name;
    std::function<void(Worker&)> change;
    std::string error;
  };
  const std::string role_moved = "De MIDI-rol ligt bij een ander apparaat";
  const Case cases[] = {
      {"MIDI role moved", [&](Worker& w) { w.peer_->role_refusal = role_moved; }, role_moved},
      {"library changed", [](Worker& w) { w.library_->show.put(core::testing::song(2, "Nummer 2")); },
       std::string(msg::library_changed)},
      {"output check refuses", [](Worker& w) { w.peer_->allowed = false; }, std::string(msg::not_a_leader)},
  };
  Receiver gear;
  for (const auto& c : cases) {
    flags_->armed = true;
    flags_->generation = 1;
    peer_->allowed = true;
    peer_->role_refusal.reset();
    std::filesystem::remove(journal::journal_path(path("output.json")));
    put({queued(1, {osc(0, gear.port, 'a'), osc(0, gear.port, 'b'), osc(0, gear.port, 'c')})});
    bool changed = false;
    peer_->on_output_check = [&] {
      if (!changed && state_->lock()->journal.jobs[0].sent == 1) {
        changed = true;
        c.change(*this);
      }
    };
    ASSERT_EQ(worker_.cycle(), worker_wait) << c.name;
    peer_->on_output_check = nullptr;
    const auto job = stored(1);
    EXPECT_EQ(std::make_tuple(job.phase, job.error, job.attempted, job.sent),
              std::make_tuple(std::string("cancelled"), c.error, 1ul, 1ul))
        << c.name;
    EXPECT_FALSE(flags_->armed.load()) << c.name;
    const auto got = gear.all(50ms);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].back(), 'a') << c.name;
  }
}

// Switching output off between packets stops the job: what went out is
// counted, nothing after it is sent, and output is not raised again.
TEST_F(Worker, DisarmBetweenPackets) {
  Receiver gear;
  put({queued(1, {osc(0, gear.port, 'a'), osc(2000, gear.port, 'b')})});
  std::thread user([&] {
    // Once the first packet is counted, while the second one waits.
    while (snapshot().journal.jobs[0].sent == 0) std::this_thread::sleep_for(1ms);
    flags_->armed = false;
    flags_->generation.fetch_add(1);
  });
  ASSERT_EQ(worker_.cycle(), worker_wait);
  user.join();
  const auto job = stored(1);
  EXPECT_EQ(job.phase, "cancelled");
  EXPECT_EQ(job.error, msg::sending_stopped);
  EXPECT_EQ(std::make_pair(job.attempted, job.sent), std::make_pair(1ul, 1ul));
  EXPECT_EQ(flags_->generation.load(), 2u);
  EXPECT_EQ(gear.all().size(), 1u);
}

// A send that fails among packets due at once (port 0 is refused by the
// system): the failed packet was marked before it was handed over and is
// in doubt, the count shows what did go out, nothing after it is sent, and
// the job ends "uncertain", never to be repeated.
TEST_F(Worker, FailureAmongPacketsDueAtOnce) {
  Receiver gear;
  put({queued(1, {osc(0, gear.port, 'a'), osc(0, 0, 'b'), osc(0, gear.port, 'c'), osc(30, gear.port, 'd')})});
  ASSERT_EQ(worker_.cycle(), worker_wait);
  const auto job = stored(1);
  EXPECT_EQ(job.phase, "uncertain");
  EXPECT_EQ(job.error, msg::osc_send_broken);
  EXPECT_EQ(std::make_pair(job.attempted, job.sent), std::make_pair(2ul, 1ul));
  const auto got = gear.all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), 'a');
}

// A job that went out whole stays "sent" when the step after the last
// packet fails; the error is kept and output goes off.
TEST_F(Worker, SentJobStaysSent) {
  Receiver gear;
  put({queued(1, {osc(0, gear.port, 'a')})});
  state_->lock()->pending_navigation[journal::testing::uuid(1)] = {};
  library_->refuse = [this] {
    auto s = state_->lock();
    return !s->journal.jobs.empty() && s->journal.jobs[0].phase == "sent";
  };
  ASSERT_EQ(worker_.cycle(), worker_wait);
  const auto job = stored(1);
  EXPECT_EQ(job.phase, "sent");
  EXPECT_EQ(job.error, msg::restart);
  EXPECT_FALSE(flags_->armed.load());
  EXPECT_EQ(gear.all().size(), 1u);
}

// A job to an RTP-MIDI peer opens a session that stays for the next job;
// sleeping ends it ("BY" on both ports) and the cycle waits 250 ms.
TEST_F(Worker, SessionsLiveAcrossJobsUntilSleep) {
  testing::Responder synth("ok");
  ASSERT_TRUE(synth.ready());
  const auto peer = synth.control();
  const Packet note{0, "Synth", "rtp_midi", peer.address, peer.port, {0x90, 0x3C, 0x64}, {}};
  put({queued(1, {note}), queued(2, {note})});
  ASSERT_EQ(worker_.cycle(), worker_wait);
  ASSERT_EQ(worker_.cycle(), worker_wait);
  EXPECT_EQ(worker_.sessions().size(), 1u);
  EXPECT_EQ(stored(2).phase, "sent");
  ASSERT_EQ(worker_.cycle(), worker_wait);  // a service pass only
  flags_->sleeping = true;
  EXPECT_EQ(worker_.cycle(), worker_sleep_wait);
  EXPECT_TRUE(worker_.sessions().empty());
  EXPECT_EQ(synth.events(), (std::vector<std::string>{"control IN", "control BY", "data IN", "data CK 0", "data CK 2",
                                                      "data MIDI 903c64", "data MIDI 903c64", "data BY"}));
}

// A failure whose record cannot be saved switches output off and shows the
// save's message; the job keeps its phase and is refused again in every
// later cycle, with nothing sent.
TEST_F(Worker, FailureThatCannotBeSaved) {
  Receiver gear;
  write(path("not-a-folder"), "");
  state_->lock()->config_path = path("not-a-folder") + "/output.json";
  put({queued(1, {osc(0, gear.port, 'a')})});
  for (int cycle = 0; cycle < 2; ++cycle) {
    ASSERT_EQ(worker_.cycle(), worker_wait);
    const auto after = snapshot();
    EXPECT_EQ(after.journal.jobs[0].phase, "queued");
    EXPECT_EQ(after.error, msg::folder_unreachable);
    EXPECT_FALSE(flags_->armed.load());
  }
  EXPECT_TRUE(gear.all(30ms).empty());
}

// A job without packets goes straight to "sent".
TEST_F(Worker, EmptyJobIsSent) {
  put({queued(1, {})});
  ASSERT_EQ(worker_.cycle(), worker_wait);
  EXPECT_EQ(stored(1).phase, "sent");
  EXPECT_TRUE(flags_->armed.load());
}

// While the app's activity record says it sleeps, the worker idles with the
// slower wait and sends nothing.
TEST_F(Worker, IdlesWhileTheAppSleeps) {
  put({queued(1, {})});
  activity_->install([] { return true; });
  EXPECT_EQ(worker_.cycle(), worker_sleep_wait);
  EXPECT_EQ(snapshot().journal.jobs[0].phase, "queued");
  activity_->install([] { return false; });
  EXPECT_EQ(worker_.cycle(), worker_wait);
  EXPECT_EQ(snapshot().journal.jobs[0].phase, "sent");
}

// The worker ends once the service is gone.
TEST_F(Worker, EndsWithoutService) {
  state_.reset();
  EXPECT_FALSE(worker_.cycle());
}

}  // namespace
}  // namespace output
