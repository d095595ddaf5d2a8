/*
 * Moves jobs through their phases in the journal it is handed, without saving or locking anything
 * itself. The usual path is prepared, queued, running, sent. During sending, `attempted` rises
 * before a packet is handed over and `sent` after it succeeded; the gap between the two decides
 * how an interrupted job closes.
 */
#include "output/journal/job_steps.hpp"

#include <algorithm>
#include <string>

#include "output/routes/messages.hpp"

namespace output::journal {
namespace {

core::Result<void> refuse(std::string_view message) { return core::fail(std::string(message)); }

// The pointer leads into the `jobs` vector and is valid only until that vector grows or shrinks.
Job* find(Journal& journal, std::string_view id) {
  const auto it = std::find_if(journal.jobs.begin(), journal.jobs.end(), [&](const Job& j) { return j.id == id; });
  return it == journal.jobs.end() ? nullptr : &*it;
}

// Without the test for empty, a job with no packets would count as fully sent, since 0 >= 0.
bool all_went_out(const Job& j) { return j.phase == phase::sent || (!j.packets.empty() && j.sent >= j.packets.size()); }

core::Result<Job*> existing(Journal& journal, std::string_view id) {
  Job* job = find(journal, id);
  if (job == nullptr) return core::fail(std::string(messages::cue_missing));
  return job;
}

}  // namespace

void recover_after_restart(Journal& journal) {
  for (auto& j : journal.jobs) {
    if (j.phase == phase::prepared) {
      j.phase = phase::cancelled;
      j.error = messages::expired_after_restart;
    } else if (j.phase == phase::queued || j.phase == phase::running) {
      // Queued jobs end here too, even with no packet attempted, so neither kind is sent again.
      j.phase = phase::uncertain;
      j.error = messages::stopped_during_sending;
    }
  }
}

void settle_open_jobs(Journal& journal, std::string_view error) {
  for (auto& j : journal.jobs) {
    if (!is_open_phase(j.phase)) continue;
    // With three packets: 3 sent gives sent, 2 attempted and 1 sent gives uncertain, 2 attempted
    // and 2 sent gives cancelled.
    j.phase = all_went_out(j) ? phase::sent : j.attempted > j.sent ? phase::uncertain : phase::cancelled;
    j.error = error;
  }
}

void cancel_prepared_jobs(Journal& journal) {
  for (auto& j : journal.jobs)
    if (j.phase == phase::prepared) j.phase = phase::cancelled;
}

core::Result<void> cancel_job(Journal& journal, std::string_view id) {
  Job* job = find(journal, id);
  if (job == nullptr) return refuse(messages::preparation_expired);
  if (job->phase != phase::prepared) return refuse(messages::cue_already_used);
  job->phase = phase::cancelled;
  return core::ok();
}

core::Result<void> queue_prepared(Journal& journal, std::string_view id, std::uint64_t generation,
                                  std::string_view digest, std::string_view song_id) {
  Job* job = find(journal, id);
  if (job == nullptr) return refuse(messages::preparation_expired);
  // All four must still hold; a job already queued fails on its phase, so a preparation can be
  // used once.
  if (job->phase != phase::prepared || job->generation != generation || job->digest != digest ||
      job->song_id != song_id)
    return refuse(messages::preparation_stale);
  job->phase = phase::queued;
  return core::ok();
}

core::Result<void> mark_running(Journal& journal, std::string_view id, std::size_t position) {
  CORE_TRY(Job * job, existing(journal, id));
  job->phase = phase::running;
  // Positions count from zero, so packet 0 makes this 1 while `sent` is still 0; a stop at that
  // point shows as uncertain.
  job->attempted = position + 1;
  return core::ok();
}

core::Result<void> mark_packet_sent(Journal& journal, std::string_view id, std::size_t position) {
  CORE_TRY(Job * job, existing(journal, id));
  job->sent = position + 1;
  return core::ok();
}

core::Result<void> mark_sent(Journal& journal, std::string_view id) {
  CORE_TRY(Job * job, existing(journal, id));
  job->phase = phase::sent;
  return core::ok();
}

void record_failure(Journal& journal, std::string_view id, std::string_view error) {
  Job* job = find(journal, id);
  // A job that STOP or a new song closed meanwhile keeps that end: the
  // sender's failure is only the echo of it.
  if (job == nullptr || (!is_open_phase(job->phase) && job->phase != phase::sent)) return;
  // The error is recorded even when the job ends as sent, for instance when something failed after
  // the last packet.
  job->error = error;
  // The order matters: uncertainty is tested before `sent` is compared with 0, so 1 attempted and
  // 0 sent is uncertain, and only a job with no open attempt can be failed.
  if (all_went_out(*job)) job->phase = phase::sent;
  else if (job->attempted > job->sent) job->phase = phase::uncertain;
  else job->phase = job->sent == 0 ? phase::failed : phase::cancelled;
}

}  // namespace output::journal
