#include "output/journal/job_steps.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"

namespace output::journal {
namespace {

using testing::job;
using testing::uuid;

// One job in each phase, an error of its own, 3 packets, `attempted` and `sent` given.
Journal every_phase(std::uint64_t sent, std::uint64_t attempted = 3) {
  Journal j;
  unsigned n = 0;
  for (auto p : {phase::prepared, phase::queued, phase::running, phase::sent, phase::failed, phase::cancelled,
                 phase::uncertain}) {
    Job x = job(++n, p);
    x.packets.assign(3, testing::packet(0));
    x.attempted = attempted;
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
  EXPECT_EQ(phases_and_errors(j), (std::vector<std::pair<std::string, std::string>>{{"cancelled", expired},
                                                                                    {"uncertain", stopped},
                                                                                    {"uncertain", stopped},
                                                                                    {"sent", "eerder"},
                                                                                    {"failed", "eerder"},
                                                                                    {"cancelled", "eerder"},
                                                                                    {"uncertain", "eerder"}}));
  EXPECT_EQ(j.last_selection_event, uuid(99));
  EXPECT_EQ(j.jobs[1].attempted, 3u);
}

// Settling open jobs: uncertain exactly when a hand-over is unconfirmed,
// and a job whose every packet went out is sent, never cancelled.
TEST(JobSteps, SettleOpenJobs) {
  struct Case {
    std::uint64_t attempted, sent;
    std::string open_result;
  };
  for (const auto& [attempted, sent, open_result] :
       {Case{3, 2, "uncertain"}, Case{2, 2, "cancelled"}, Case{3, 3, "sent"}}) {
    Journal j = every_phase(sent, attempted);
    settle_open_jobs(j, messages::output_stopped);
    const std::string stopped(messages::output_stopped);
    EXPECT_EQ(phases_and_errors(j), (std::vector<std::pair<std::string, std::string>>{{open_result, stopped},
                                                                                      {open_result, stopped},
                                                                                      {open_result, stopped},
                                                                                      {"sent", "eerder"},
                                                                                      {"failed", "eerder"},
                                                                                      {"cancelled", "eerder"},
                                                                                      {"uncertain", "eerder"}}))
        << attempted << " " << sent;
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
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, std::string(64, 'b'), "song-1").error().message, messages::preparation_stale);
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, digest, "song-2").error().message, messages::preparation_stale);
  EXPECT_EQ(j.jobs[0].phase, "prepared");
  ASSERT_TRUE(queue_prepared(j, uuid(1), 1, digest, "song-1").ok());
  EXPECT_EQ(j.jobs[0].phase, "queued");
  EXPECT_EQ(queue_prepared(j, uuid(1), 1, digest, "song-1").error().message, messages::preparation_stale);
}

// The sender's marks walk one job; a job that is gone is "Cue ontbreekt".
TEST(JobSteps, SenderMarks) {
  Journal j;
  j.jobs = {job(1, phase::queued)};
  ASSERT_TRUE(mark_running(j, uuid(1), 0).ok());
  EXPECT_EQ(std::make_tuple(j.jobs[0].phase, j.jobs[0].attempted, j.jobs[0].sent),
            std::make_tuple(std::string("running"), 1u, 0u));
  ASSERT_TRUE(mark_packet_sent(j, uuid(1), 0).ok());
  ASSERT_TRUE(mark_sent(j, uuid(1)).ok());
  EXPECT_EQ(std::make_tuple(j.jobs[0].phase, j.jobs[0].attempted, j.jobs[0].sent),
            std::make_tuple(std::string("sent"), 1u, 1u));
  for (const auto& r : {mark_running(j, uuid(2), 0), mark_packet_sent(j, uuid(2), 0), mark_sent(j, uuid(2))})
    EXPECT_EQ(r.error().message, messages::cue_missing);
}

// A failed job's end by its progress; what went out is never "cancelled",
// and a job recorded as sent stays sent with the later error.
TEST(JobSteps, RecordFailure) {
  struct Case {
    std::string_view phase;
    std::uint64_t attempted, sent;
    std::string expected;
  };
  const Case cases[] = {
      {phase::running, 3, 3, "cancelled"}, {phase::running, 4, 3, "uncertain"}, {phase::queued, 0, 0, "failed"},
      {phase::running, 1, 0, "uncertain"}, {phase::running, 5, 5, "sent"},      {phase::sent, 5, 5, "sent"},
  };
  for (const auto& c : cases) {
    Journal j;
    j.jobs = {job(1, c.phase)};
    j.jobs[0].packets.assign(5, testing::packet(0));
    j.jobs[0].attempted = c.attempted;
    j.jobs[0].sent = c.sent;
    record_failure(j, uuid(1), "Herstart de app");
    EXPECT_EQ(j.jobs[0].phase, c.expected) << c.phase << " " << c.attempted << "/" << c.sent;
    EXPECT_EQ(j.jobs[0].error, "Herstart de app");
  }
  Journal other;
  other.jobs = {job(1, phase::queued)};
  const Journal before = other;
  record_failure(other, uuid(2), "x");
  EXPECT_EQ(other, before);
}

// STOP closed the job while its sender was between packets; the sender's
// "Uitvoer gestopt" that follows must not turn it into another end.
TEST(JobSteps, RecordFailureLeavesAJobClosedMeanwhile) {
  for (const auto closed : {phase::cancelled, phase::uncertain, phase::failed}) {
    Journal j;
    j.jobs = {job(1, closed)};
    j.jobs[0].packets.assign(5, testing::packet(0));
    j.jobs[0].attempted = closed == phase::uncertain ? 2 : 0;
    j.jobs[0].error = "Uitvoer gestopt; niet automatisch herhaald";
    const Journal before = j;
    record_failure(j, uuid(1), "Uitvoer gestopt");
    EXPECT_EQ(j, before) << closed;
  }
}

}  // namespace
}  // namespace output::journal
