/*
 * Changes the held journal by two routes, one entry from this computer or a peer's whole list,
 * which meet in install_and_save. Both build on a copy, so a refusal halfway through a list also
 * discards the entries merged before it.
 */
#include "peer/member_profiles/local_store.hpp"

#include "peer/member_profiles/entry_rules.hpp"
#include "peer/member_profiles/journal_save.hpp"
#include "peer/member_profiles/merge.hpp"
#include "peer/base/messages.hpp"

namespace peer::member_profiles {

core::Result<void> install_and_save(ProfileJournal& journal, Entries working, const core::files::FileSteps& steps) {
  // After the swap `working` holds the former entries, so a failed save needs a second swap and no
  // copy.
  std::swap(journal.entries, working);
  auto saved = save_journal(journal, steps);
  if (!saved) std::swap(journal.entries, working);
  return saved;
}

core::Result<bool> store_local_entry(ProfileJournal& journal, Entry entry, const core::files::FileSteps& steps) {
  if (!entry_valid(entry)) return core::fail(messages::journal_entry_invalid);
  Entries working = journal.entries;
  CORE_TRY(const bool changed, admit_entry(working, std::move(entry)));
  CORE_CHECK(check_journal_limits(working));
  if (!changed) return false;
  CORE_CHECK(install_and_save(journal, std::move(working), steps));
  return true;
}

core::Result<void> merge_received(ProfileJournal& journal, std::uint8_t protocol, std::vector<Entry> received,
                                  const core::files::FileSteps& steps) {
  // 32 entries pass; 33 are refused before the journal is copied.
  if (protocol != 1 || received.size() > max_entries) return core::fail(messages::journal_frame_protocol);
  Entries working = journal.entries;
  for (auto& entry : received) {
    if (!entry_valid(entry)) return core::fail(messages::journal_entry_invalid);
    CORE_CHECK(admit_entry(working, std::move(entry)));
  }
  CORE_CHECK(check_journal_limits(working));
  // Judges the end result, not the flags admit_entry gives: receiving what is already held ends
  // here without touching the file.
  if (entry_maps_equal(working, journal.entries)) return core::ok();
  return install_and_save(journal, std::move(working), steps);
}

}  // namespace peer::member_profiles
