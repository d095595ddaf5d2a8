/*
 * Admits jobs to the journal and keeps it within its limits on job count and text length. add_job
 * first refuses repeats, then makes room by count, appends, and lastly makes room by bytes. Both
 * kinds of room come from dropping closed jobs from the front; an open job is never dropped.
 */
#include "output/journal/journal_rules.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"

namespace output::journal {
namespace {

constexpr std::array<std::string_view, 7> phase_names = {
    phase::prepared, phase::queued, phase::running, phase::sent, phase::failed, phase::cancelled, phase::uncertain};

core::Result<void> refuse(std::string_view message) { return core::fail(std::string(message)); }

// The first closed job, or end.
std::vector<Job>::iterator first_closed(std::vector<Job>& jobs) {
  // Jobs are appended at the back, so the first closed one found from the front is also the
  // oldest.
  return std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return !is_open_phase(j.phase); });
}

bool carries_event(const Journal& journal, const std::string& event) {
  return std::any_of(journal.jobs.begin(), journal.jobs.end(),
                     [&](const Job& j) { return j.automatic_event == event; });
}

// The journal's text length from the lengths of its jobs' texts, without
// writing it whole for every job that might go.
class TextSize {
 public:
  // Measures the journal once without jobs, so later removals need only sums. The frame includes
  // the last selection event, which is part of the written text.
  explicit TextSize(const Journal& journal) {
    Journal frame;
    frame.last_selection_event = journal.last_selection_event;
    frame_ = journal_json(frame)->size();
    for (const auto& j : journal.jobs) jobs_.push_back(job_json(j).size());
  }
  [[nodiscard]] std::size_t total() const {
    // n jobs need n - 1 commas. With a frame of 11 bytes and jobs of 100, 200 and 300 bytes the
    // total is 11 + 600 + 2 = 613.
    const auto sum = std::accumulate(jobs_.begin(), jobs_.end(), std::size_t{0});
    return frame_ + sum + (jobs_.empty() ? 0 : jobs_.size() - 1);
  }
  void erase(std::size_t index) { jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(index)); }

 private:
  std::size_t frame_ = 0;
  std::vector<std::size_t> jobs_;
};

core::Result<void> fit_byte_limit(Journal& journal) {
  TextSize size(journal);
  while (size.total() > max_journal_bytes) {
    const auto closed = first_closed(journal.jobs);
    if (closed == journal.jobs.end()) return refuse(messages::too_many_open_jobs);
    // The index is taken before the job is erased, since erasing invalidates `closed`. Both lists
    // lose the same position and so stay in step.
    size.erase(static_cast<std::size_t>(closed - journal.jobs.begin()));
    journal.jobs.erase(closed);
  }
  return core::ok();
}

}  // namespace

bool is_phase_name(std::string_view text) {
  return std::find(phase_names.begin(), phase_names.end(), text) != phase_names.end();
}

bool is_open_phase(std::string_view p) { return p == phase::prepared || p == phase::queued || p == phase::running; }

core::Result<void> add_job(Journal& journal, Job job) {
  // Tested apart from the jobs, because the job that carried this event may already have been
  // dropped to make room.
  if (job.automatic_event && journal.last_selection_event == job.automatic_event)
    return refuse(messages::selection_handled);
  const bool known_id =
      std::any_of(journal.jobs.begin(), journal.jobs.end(), [&](const Job& j) { return j.id == job.id; });
  if (known_id || (job.automatic_event && carries_event(journal, *job.automatic_event)))
    return refuse(messages::job_exists);
  // Leaves at most one fewer than the limit, so that the append below reaches the limit and does
  // not pass it.
  while (journal.jobs.size() >= max_journal_jobs) {
    const auto closed = first_closed(journal.jobs);
    if (closed == journal.jobs.end()) return refuse(messages::too_many_open_jobs);
    journal.jobs.erase(closed);
  }
  // Set before the byte limit is measured, because the event's text counts towards it, and before
  // `job` is moved from.
  if (job.automatic_event) journal.last_selection_event = job.automatic_event;
  journal.jobs.push_back(std::move(job));
  return fit_byte_limit(journal);
}

void sort_packets(std::vector<Packet>& packets) {
  std::stable_sort(packets.begin(), packets.end(), [](const Packet& a, const Packet& b) { return a.at_ms < b.at_ms; });
}

}  // namespace output::journal
