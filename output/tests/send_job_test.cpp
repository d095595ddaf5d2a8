#include "output/sending/send_job.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "output/journal/job_steps.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/worker_fixture.hpp"

namespace output {
namespace {

using namespace std::chrono_literals;
using journal::Packet;
using testing::osc;
using testing::Receiver;
namespace msg = messages;

class Sender : public testing::WorkerFixture {
 public:
  // send_job on a thread of its own, as the worker runs it; the flags are
  // the case's own so that a stop raised in one case ends no other.
  void start(const journal::Job& job, OutputFlags& flags) {
    put({job});
    sending_ = std::thread([this, &flags, job] {
      result_ = send_job({flags, *state_, job, sessions_, parts_, saves_});
    });
  }
  core::Result<void> finish() {
    sending_.join();
    return result_;
  }
  // A fresh journal file and the save times the sender plans with: none
  // yet, or saves that took `slow`.
  void reset(std::optional<std::chrono::milliseconds> slow) {
    std::filesystem::remove(journal::journal_path(path("output.json")));
    saves_ = SaveTimes();
    if (slow) saves_.record(*slow);
    peer_->allowed = true;
  }

  rtpmidi::RtpMidiTable sessions_;
  SendParts parts_{library_, peer_, &library_->platform};
  SaveTimes saves_;

 private:
  std::thread sending_;
  core::Result<void> result_ = core::ok();
};

std::vector<Packet> plan(std::uint16_t port, std::initializer_list<std::uint32_t> at_ms) {
  std::vector<Packet> out;
  for (const auto at : at_ms) out.push_back(osc(at, port, 'a' + static_cast<std::uint8_t>(out.size())));
  return out;
}

// However the saves are planned (each step on its own while saves are
// quick, everything at once when they are slow), every datagram that
// arrives was counted as attempted in the journal on disk before it came,
// and the job ends with every packet counted.
TEST_F(Sender, EveryPacketIsMarkedBeforeItArrives) {
  struct Case {
    std::string name;
    std::optional<std::chrono::milliseconds> slow_saves;
    std::initializer_list<std::uint32_t> at_ms;
  };
  Receiver gear;
  const Case cases[] = {
      {"quick saves", {}, {0, 20, 20, 60, 130}},
      {"first packet later", {}, {40, 40, 90}},
      {"saves slower than the gaps", 200ms, {0, 20, 20, 60, 130}},
      {"one packet", 200ms, {0}},
  };
  for (const auto& c : cases) {
    reset(c.slow_saves);
    OutputFlags flags;
    flags.armed = true;
    const auto job = queued(1, plan(gear.port, c.at_ms));
    start(job, flags);
    std::vector<std::uint64_t> marked;
    for (std::size_t k = 0; k < job.packets.size(); ++k) {
      if (!gear.next(10s)) break;
      marked.push_back(stored(1).attempted);
    }
    const auto result = finish();
    EXPECT_TRUE(result.ok()) << c.name << ": " << result.error().message;
    ASSERT_EQ(marked.size(), job.packets.size()) << c.name;
    for (std::size_t k = 0; k < marked.size(); ++k) EXPECT_GT(marked[k], k) << c.name << " packet " << k;
    const auto end = stored(1);
    EXPECT_EQ(std::make_tuple(end.phase, end.attempted, end.sent),
              std::make_tuple(std::string("sent"), job.packets.size(), job.packets.size()))
        << c.name;
  }
}

// A job that the sender ends itself in the wait before packets it marked
// ahead keeps only the marks of the steps that began: it is left with
// nothing in doubt. A job that other code closed from the saved journal
// in the meantime stays as that left it: "uncertain", as packets were
// marked that may have gone out.
TEST_F(Sender, MarksAheadOfAnEndedJob) {
  struct Case {
    std::string name;
    std::function<void(Sender&, OutputFlags&)> end;
    std::string error, phase;
    std::uint64_t attempted, sent;
  };
  const auto switch_off = [](Sender&, OutputFlags& f) {
    f.armed = false;
    f.generation.fetch_add(1);
  };
  const Case cases[] = {
      {"output switched off", switch_off, std::string(msg::sending_stopped), "running", 2, 2},
      {"the program stops", [](Sender&, OutputFlags& f) { f.stop.raise(); }, std::string(msg::sending_stopped),
       "running", 2, 2},
      {"no longer the leader", [](Sender& s, OutputFlags&) { s.peer_->allowed = false; },
       std::string(msg::not_a_leader), "running", 2, 2},
      {"closed from the journal",
       [&](Sender& s, OutputFlags& f) {
         // Under the lock, so that the sender sees the job closed; the
         // app switches off before it takes the lock, and either order is safe.
         auto state = s.state_->lock();
         switch_off(s, f);
         ASSERT_TRUE(journal::change_journal(state->journal, journal::journal_path(state->config_path),
                                             [](journal::Journal& j) {
                                               journal::settle_open_jobs(j, msg::output_stopped);
                                               return core::ok();
                                             })
                         .ok());
       },
       std::string(msg::sending_stopped), "uncertain", 4, 0},
  };
  Receiver gear;
  for (const auto& c : cases) {
    reset(10s);
    OutputFlags flags;
    flags.armed = true;
    start(queued(1, plan(gear.port, {0, 0, 5000, 5000})), flags);
    ASSERT_TRUE(gear.next(10s) && gear.next(10s)) << c.name;
    EXPECT_EQ(stored(1).attempted, 4u) << c.name << ": marked ahead";
    c.end(*this, flags);
    const auto result = finish();
    EXPECT_EQ(result.ok() ? "" : result.error().message, c.error) << c.name;
    const auto end = stored(1);
    EXPECT_EQ(std::make_tuple(end.phase, end.attempted, end.sent), std::make_tuple(c.phase, c.attempted, c.sent))
        << c.name;
    EXPECT_TRUE(gear.all(50ms).empty()) << c.name;
  }
}

// A send that fails in a step after others were marked ahead (port 0 is
// refused by the system): the failed packet's step stays marked, so the
// job is in doubt, and nothing after it is marked or sent.
TEST_F(Sender, FailureAfterMarksAhead) {
  Receiver gear;
  reset(10s);
  OutputFlags flags;
  flags.armed = true;
  auto packets = plan(gear.port, {0, 30, 30, 60});
  packets[1].port = 0;
  start(queued(1, packets), flags);
  const auto result = finish();
  EXPECT_EQ(result.ok() ? "" : result.error().message, msg::osc_send_broken);
  const auto end = stored(1);
  EXPECT_EQ(std::make_tuple(end.phase, end.attempted, end.sent), std::make_tuple(std::string("running"), 3ul, 1ul));
  const auto got = gear.all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].back(), 'a');
}

}  // namespace
}  // namespace output
