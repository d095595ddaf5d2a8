/*
 * Finds, loads and saves the journal's file. Loading passes the bounded text to journal_from_text
 * and turns each way it can fail into its own message. Saving runs inside the kept-text writer,
 * which hands over the finished pieces and their size, so the file steps here see only complete
 * text.
 */
#include "output/journal/journal_file.hpp"

#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"

namespace output::journal {
namespace {

core::Result<void> refuse(std::string_view message) { return core::fail(std::string(message)); }

}  // namespace

// A folder of "/" has its own case because joining it with "/output-journal.json" would start the
// path with two slashes.
std::string journal_path(const std::string& config_path) {
  const auto folder = core::files::parent_folder(config_path);
  if (folder.empty()) return "output-journal.json";
  return folder == "/" ? "/output-journal.json" : folder + "/output-journal.json";
}

core::Result<std::optional<Journal>> load(const std::string& path) {
  using Outcome = core::files::LimitedRead::Outcome;
  const auto file = core::files::read_limited(path, max_journal_bytes);
  // An absent file is a success holding no journal, so a first start stays distinct from a file
  // that could not be read.
  if (file.outcome == Outcome::absent) return std::optional<Journal>();
  if (file.outcome == Outcome::too_large) return core::fail(std::string(messages::journal_too_large));
  if (file.outcome == Outcome::unreadable) return core::fail(std::string(messages::journal_unreadable));
  auto journal = journal_from_text(file.text);
  if (journal) return std::optional<Journal>(std::move(journal).value());
  return core::fail(
      std::string(journal.error() == TextFault::damaged ? messages::journal_damaged : messages::journal_invalid));
}

core::Result<void> save(const Journal& journal, const std::string& path) {
  // The pieces are views into the kept texts, so they are used only inside this call, while the
  // record is locked.
  return journal.kept.write(journal, [&](std::span<const std::string_view> pieces, std::size_t size) {
    if (size > max_journal_bytes) return refuse(messages::journal_full);
    const auto folder = core::files::parent_folder(path);
    if (folder.empty()) return refuse(messages::folder_missing);
    if (!core::files::create_folders(folder)) return refuse(messages::folder_unreachable);
    if (!core::files::replace_file(path, core::files::temporary_path(path), pieces))
      return refuse(messages::journal_not_saved);
    return core::ok();
  });
}

}  // namespace output::journal
