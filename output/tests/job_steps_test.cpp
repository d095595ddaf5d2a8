#include "output/journal/job_steps.hpp"

#include <gtest/gtest.h>

#include "output/messages.hpp"
#include "output/tests/journal_fixture.hpp"

namespace output::journal {
namespace {

using testing::job;
using testing::uuid;

// One job in each phase, an error of its own, 3 packets attempted, `sent` given.
Journal every_phase(std::uint64_t sent) {
  Journal j;
  unsigned n = 0;
  for (auto p : {phase::prepared, phase::queued, phase::running, phase::sent, phase::failed, phase::cancelled,
                 phase::uncertain}) {
    Job x = job(++n, p);
    x.packets.assign(3, testing::packet(0));
    x.attempted = 3;
    x.sent = sent;
    x.error = "eerder";
    j.jobs.push_back(x);
  }
  j.last_selection_event = uuid(99);
  return j;
}

std::vector<std::pair<std::string, std::string>> phases_and_errors(const Journal& j) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& x : j.jobs) out.emplace_back(x.phase, x.error);
  return out;
}

// After a restart nothing is open, and closed jobs keep what they had.
TEST(JobSteps, RecoverAfterRestart) {
  Journal j = every_phase(1);
  recover_after_restart(j);
  const std::string expired(messages::expired_after_restart), stopped(messages::stopped_during_sending);
  EXPECT_EQ(phases_and_errors(j), (std::vector<std::pair<std::string, std::string>>{
                                      {"cancelled", expired},
                                      {"uncertain", stopped},
                                      {"uncertain", stopped},
                                      {"sent", "eerder"},
                                      {"failed", "eerder"},
                                      {"cancelled", "eerder"},
                                      {"uncertain", "eerder"}}));
  EXPECT_EQ(j.last_selection_event, uuid(99));
  EXPECT_EQ(j.jobs[1].attempted, 3u);
}

// Settling open jobs: uncertain exactly when a hand-over is unconfirmed.
TEST(JobSteps, SettleOpenJobs) {
  for (const std::uint64_t sent : {2u, 3u}) {
    Journal j = every_phase(sent);
    settle_open_jobs(j, messages::output_stopped);
    const std::string open_result = sent < 3 ? "uncertain" : "cancelled";
    const std::string stopped(messages::output_stopped);
    EXPECT_EQ(phases_and_errors(j), (std::vector<std::pair<std::string, std::string>>{
                                        {open_result, stopped},
                                        {open_result, stopped},
                                        {open_result, stopped},
                                        {"sent", "eerder"},
                                        {"failed", "eerder"},
                                        {"cancelled", "eerder"},
                                        {"uncertain", "eerder"}}))
        << sent;
  }
}

// Cancelling by id, and the prepare step that cancels every prepared job.
TEST(JobSteps, Cancel) {
  Journal j = every_phase(0);
  j.jobs.push_back(job(20, phase::prepared));
  EXPECT_EQ(cancel_job(j, uuid(42)).error().message, messages::preparation_expired);
  for (unsigned n = 2; n <= 7; ++n) EXPECT_EQ(cancel_job(j, uuid(n)).error().message, messages::cue_already_used);
  ASSERT_TRUE(cancel_job(j, uuid(1)).ok());
  EXPECT_EQ(j.jobs[0].phase, "cancelled");
  EXPECT_EQ(j.jobs[0].error, "eerder");
  EXPECT_EQ(j.jobs.back().phase, "prepared");
  cancel_prepared_jobs(j);
  EXPECT_EQ(j.jobs.back().phase, "cancelled");
  EXPECT_EQ(j.jobs.back().error, "");
}

// Queuing needs the same generation, digest and song, and a prepared job.
TEST(JobSteps, QueuePrepared) {
  Journal j;
  j.jobs = {job(1, phase::prepared), job(2, phase::queued)};
  const std::string digest(64, 'a');
  EXPECT_EQ(queue_prepared(j, uuid(9), 1, digest, "song-1").error().message, messages::preparation_expired);
  EXPECT_EQ(queue_prepared(j, uuid(2), 1, digest, "song-2").error().message, messages::preparation_stale);
  EXPECT_EQ(queue_prepared(j, uuid(1), 2, digest, "song-1").error().message, messages::preparation_stale);
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, std::string(64, 'b'), "song-1").error().message,
            messages::preparation_stale);
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, digest, "song-2").error().message, messages::preparation_stale);
  EXPECT_EQ(j.jobs[0].phase, "prepared");
  ASSERT_TRUE(queue_prepared(j, uuid(1), 1, digest, "song-1").ok());
  EXPECT_EQ(j.jobs[0].phase, "queued");
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, digest, "song-1").error().message, messages::preparation_stale);
}

}  // namespace
}  // namespace output::journal
