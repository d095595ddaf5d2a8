#include "output/journal/job_steps.hpp"

#include <algorithm>
#include <string>

#include "output/messages.hpp"

namespace output::journal {
namespace {

core::Result<void> refuse(std::string_view message) { return core::fail(std::string(message)); }

Job* find(Journal& journal, std::string_view id) {
  const auto it = std::find_if(journal.jobs.begin(), journal.jobs.end(), [&](const Job& j) { return j.id == id; });
  return it == journal.jobs.end() ? nullptr : &*it;
}

}  // namespace

void recover_after_restart(Journal& journal) {
  for (auto& j : journal.jobs) {
    if (j.phase == phase::prepared) {
      j.phase = phase::cancelled;
      j.error = messages::expired_after_restart;
    } else if (j.phase == phase::queued || j.phase == phase::running) {
      j.phase = phase::uncertain;
      j.error = messages::stopped_during_sending;
    }
  }
}

void settle_open_jobs(Journal& journal, std::string_view error) {
  for (auto& j : journal.jobs) {
    if (!is_open_phase(j.phase)) continue;
    j.phase = j.attempted > j.sent ? phase::uncertain : phase::cancelled;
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
  if (job->phase != phase::prepared || job->generation != generation || job->digest != digest ||
      job->song_id != song_id)
    return refuse(messages::preparation_stale);
  job->phase = phase::queued;
  return core::ok();
}

}  // namespace output::journal
