#include "output/journal/kept_texts.hpp"

#include <mutex>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/text/utf8.hpp"
#include "output/journal/journal.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/messages.hpp"

namespace output::journal {
namespace {

struct Kept {
  Job job;  // what `text` was made from
  std::string text;
};

// The kept entry of an equal job not yet used in this save, or none.
Kept* equal_entry(std::vector<Kept>& kept, std::vector<bool>& used, const Job& job) {
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (!used[i] && kept[i].job.id == job.id && kept[i].job == job) {
      used[i] = true;
      return &kept[i];
    }
  return nullptr;
}

// One entry per job of `journal`, in its order: kept where the job did not
// change, new where it did.
core::Result<std::vector<Kept>> refreshed(std::vector<Kept>& kept, const Journal& journal) {
  std::vector<bool> used(kept.size(), false);
  std::vector<Kept> next;
  next.reserve(journal.jobs.size());
  for (const auto& job : journal.jobs) {
    if (Kept* same = equal_entry(kept, used, job)) {
      next.push_back(std::move(*same));
      continue;
    }
    if (!is_writable(job)) return core::fail(std::string(messages::journal_unwritable));
    next.push_back({job, job_json(job)});
  }
  return next;
}

}  // namespace

struct KeptJobTexts::Shared {
  std::mutex mutex;
  std::vector<Kept> kept;  // in the order of the journal last written
};

KeptJobTexts::KeptJobTexts() : shared_(std::make_shared<Shared>()) {}

core::Result<void> KeptJobTexts::write(const Journal& journal, const Write& write) const {
  std::string tail = "]";
  if (journal.last_selection_event) {
    if (!core::text::utf8::is_valid(*journal.last_selection_event))
      return core::fail(std::string(messages::journal_unwritable));
    tail += ",\"last_selection_event\":";
    core::json::append_string(tail, *journal.last_selection_event);
  }
  tail.push_back('}');

  std::lock_guard lock(shared_->mutex);
  auto next = refreshed(shared_->kept, journal);
  if (!next) {
    shared_->kept.clear();  // some entries may have moved out
    return core::unexpected(next.take_error());
  }
  shared_->kept = std::move(next).value();
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * shared_->kept.size() + 2);
  pieces.emplace_back("{\"jobs\":[");
  for (const auto& k : shared_->kept) {
    if (pieces.size() > 1) pieces.emplace_back(",");
    pieces.emplace_back(k.text);
  }
  pieces.emplace_back(tail);
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  return write(pieces, size);
}

}  // namespace output::journal
