/*
 * Sends queued jobs one at a time and services the open sessions in the cycles that find none.
 * `run_worker` repeats `cycle`, which copies a job out of the locked state, sends it through
 * `run_job` without the lock and locks again to tidy up; `record_end` then deals with a failure.
 * The generation counter ties the two sides together: when it changes, the next waking cycle
 * starts with an empty session table.
 */
#include "output/worker/output_worker.hpp"

#include <algorithm>

#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"

namespace output {

OutputWorker::OutputWorker(std::shared_ptr<OutputFlags> flags, std::weak_ptr<platform::Guarded<OutputState>> state,
                           WorkerParts parts)
    : flags_(std::move(flags)), state_(std::move(state)), parts_(std::move(parts)) {}

OutputWorker::~OutputWorker() { rtpmidi::end_all_sessions(sessions_); }

std::optional<std::chrono::milliseconds> OutputWorker::cycle() {
  // Tested before the journal is read, so a queued job simply stays queued until the app wakes.
  if (flags_->sleeping.load() || (parts_.activity && parts_.activity->app_sleeps())) {
    rtpmidi::end_all_sessions(sessions_);
    return worker_sleep_wait;
  }
  const auto state = state_.lock();
  if (!state) return std::nullopt;
  if (const auto generation = flags_->generation.load(); generation != last_generation_) {
    rtpmidi::end_all_sessions(sessions_);
    last_generation_ = generation;
  }
  std::optional<journal::Job> job;
  {
    auto access = state->lock();
    if (access.poisoned()) return std::nullopt;
    if (access->discovery) rtpmidi::absorb_discoveries(*access->discovery);
    const auto& jobs = access->journal.jobs;
    const auto queued =
        std::find_if(jobs.begin(), jobs.end(), [](const journal::Job& j) { return j.phase == journal::phase::queued; });
    // A copy, because the journal may change once the lock is let go for the send.
    if (queued != jobs.end()) job = *queued;
  }
  if (job) run_job(*state, *job);
  else service_sessions();
  return worker_wait;
}

void OutputWorker::run_job(platform::Guarded<OutputState>& state, const journal::Job& job) {
  const auto result = send_job({*flags_, state, job, sessions_, parts_.send});
  auto access = state.lock();
  if (access.poisoned()) return;
  access->pending_navigation.erase(job.id);
  // Another job may have become the active one during the send; its mark must stay.
  if (access->active == job.id) access->active.reset();
  if (!result) record_end(*access, job, result);
}

// A failed job: output goes off when the job was current or its end cannot
// be recorded; the error shown is the job's, or the save's.
void OutputWorker::record_end(OutputState& state, const journal::Job& job, const core::Result<void>& result) {
  const auto& message = result.error().message;
  // A job of generation 4 that fails while the counter is still 4 disarms the output and makes it
  // 5; if the counter is already 5, this step leaves the newer arming alone.
  if (flags_->generation.load() == job.generation) {
    flags_->armed.store(false);
    flags_->generation.fetch_add(1);
  }
  std::optional<std::string> outcome;
  if (state.blocked) {
    outcome = message;
  } else {
    auto saved =
        journal::change_journal(state.journal, journal::journal_path(state.config_path), [&](journal::Journal& j) {
          journal::record_failure(j, job.id, message);
          return core::ok();
        });
    if (!saved) outcome = saved.error().message;
  }
  if (!outcome) {
    state.error.clear();
    return;
  }
  flags_->armed.store(false);
  flags_->generation.fetch_add(1);
  state.error = *outcome;
}

void OutputWorker::service_sessions() {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (rtpmidi::service_session(it->second).ok()) {
      ++it;
      continue;
    }
    // `it++` steps past the node before `extract` takes it out, so the loop's iterator stays
    // valid.
    rtpmidi::end_session(std::move(sessions_.extract(it++).mapped()));
  }
}

void run_worker(std::shared_ptr<OutputFlags> flags, std::weak_ptr<platform::Guarded<OutputState>> state,
                WorkerParts parts) {
  OutputWorker worker(flags, std::move(state), std::move(parts));
  while (!flags->stop.raised()) {
    const auto wait = worker.cycle();
    // Checked again so that a stop raised during the cycle is not followed by a wait.
    if (!wait || flags->stop.raised()) return;
    flags->bell.wait(*wait);
  }
}

}  // namespace output
