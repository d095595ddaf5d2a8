/*
 * Loads the profile journal from disk, all or nothing. load_journal finds the file,
 * read_journal_text reads it within the size limit, and journal_from_text parses it and has
 * admitted check each entry and key it. One bad or repeated entry refuses the whole journal, so no
 * caller gets a part of it.
 */
#include "peer/member_profiles/journal_load.hpp"

#include <cerrno>

#include <sys/stat.h>

#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "peer/member_profiles/entry_rules.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/base/messages.hpp"

namespace peer::member_profiles {
namespace {

using core::fail;

core::Result<std::string> read_journal_text(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return fail(messages::journal_unreadable);
  // lstat does not follow a symbolic link, so a link is refused here as no regular file.
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > max_journal_bytes)
    return fail(messages::journal_invalid_or_large);
  // The limit applies again because the file can grow between the size test and the read.
  auto file = core::files::read_limited(path, max_journal_bytes);
  using Outcome = core::files::LimitedRead::Outcome;
  if (file.outcome == Outcome::too_large) return fail(messages::journal_invalid_or_large);
  if (file.outcome != Outcome::text) return fail(messages::journal_unreadable);
  return std::move(file.text);
}

core::Result<Entries> admitted(std::vector<Entry> listed) {
  Entries entries;
  for (auto& entry : listed) {
    if (!entry_valid(entry)) return fail(messages::journal_invalid);
    // The key is taken before the entry is moved from.
    auto key = key_of(entry);
    if (!entries.try_emplace(std::move(key), std::move(entry)).second) return fail(messages::journal_invalid);
  }
  return entries;
}

}  // namespace

core::Result<Entries> journal_from_text(std::string_view text) {
  auto document = core::json::read_document(text, max_journal_bytes);
  if (!document) return fail(messages::journal_damaged);
  auto disk = read_disk(document->value, &document->notes);
  if (!disk) return fail(messages::journal_damaged);
  if (disk->version != disk_version || disk->entries.size() > max_entries)
    return fail(messages::journal_protocol_unknown);
  CORE_TRY(auto entries, admitted(std::move(disk->entries)));
  // Measures the journal as it would be written again, which can differ in length from the text
  // just read.
  if (journal_size(entries) > max_journal_bytes) return fail(messages::journal_too_large);
  return entries;
}

core::Result<ProfileJournal> load_journal(const std::string& data_folder) {
  ProfileJournal journal{data_folder + "/" + std::string(journal_file_name), {}};
  struct stat info {};
  // Without a file the journal starts empty but keeps its path.
  if (::lstat(journal.path.c_str(), &info) != 0) return journal;
  CORE_TRY(const std::string text, read_journal_text(journal.path));
  CORE_TRY(journal.entries, journal_from_text(text));
  return journal;
}

}  // namespace peer::member_profiles
