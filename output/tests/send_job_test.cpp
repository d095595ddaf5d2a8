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
using journal::Job;
using journal::Packet;
using testing::osc;
using testing::Receiver;
namespace msg = messages;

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
    sending_ = std::thread([this, &flags, job] { result_ = send_job({flags, *state_, job, sessions_, parts_}); });
  }
  core::Result<void> finish() {
    sending_.join();
    return result_;
  }

  rtpmidi::RtpMidiTable sessions_;
  SendParts parts_{library_, peer_, &library_->platform};

 private:
  std::thread sending_;
  core::Result<void> result_ = core::ok();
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
  const auto switch_off = [](Sender&, OutputFlags& f) {
    f.armed = false;
    f.generation.fetch_add(1);
  };
  const Case cases[] = {
      {"output switched off", switch_off, std::string(msg::sending_stopped), "running"},
      {"the program stops", [](Sender&, OutputFlags& f) { f.stop.raise(); }, std::string(msg::sending_stopped),
       "running"},
      {"no longer the leader", [](Sender& s, OutputFlags&) { s.peer_->allowed = false; },
       std::string(msg::not_a_leader), "running"},
      {"closed from the journal",
       [&](Sender& s, OutputFlags& f) {
         // Under the lock, as a stop closes it; the app switches off before
         // it takes the lock, and either order is safe.
         auto state = s.state_->lock();
         switch_off(s, f);
         ASSERT_TRUE(journal::change_journal(state->journal, journal::journal_path(state->config_path),
                                             [](journal::Journal& j) {
                                               journal::settle_open_jobs(j, msg::output_stopped);
                                               return core::ok();
                                             })
                         .ok());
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
