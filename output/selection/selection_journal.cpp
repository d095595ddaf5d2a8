/*
 * Updates a journal for a new song choice and merges warning texts into a reply.
 */
#include "output/selection/selection_journal.hpp"

#include "output/journal/job_steps.hpp"
#include "output/journal/journal_rules.hpp"
#include "output/routes/messages.hpp"

namespace output::selection {

core::Result<void> record_selection(journal::Journal& journal, journal::Job job, const std::string& event_id) {
  // Must run before the new job is added, or that job would be stopped with the old ones.
  journal::settle_open_jobs(journal, messages::new_song_chosen);
  if (!job.packets.empty()) return journal::add_job(journal, std::move(job));
  journal.last_selection_event = event_id;
  return core::ok();
}

void add_warning(core::json::Value& reply, std::string_view warning) {
  const auto* old = core::json::text_member(reply, "warning");
  if (old != nullptr && !old->empty()) {
    // The joined text is a new string, complete before the member that `old` points into is
    // overwritten.
    reply["warning"] = *old + std::string(messages::warning_separator) + std::string(warning);
    return;
  }
  reply["warning"] = std::string(warning);
}

}  // namespace output::selection
