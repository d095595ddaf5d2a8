#pragma once
// Changing the journal as a whole: a working copy takes the change, passes
// the journal limits, and only then replaces the journal and is saved; a
// failed save puts the journal back as it was.

#include <cstdint>
#include <vector>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// Replaces the journal's entries with `working` and saves; on a failed save
// the entries before it are put back and the save's message is given.
[[nodiscard]] core::Result<void> install_and_save(
    ProfileJournal& journal, Entries working, const core::files::FileSteps& steps = core::files::system_file_steps());

// Stores an entry that an app of this computer hands over: "Profieljournalbericht
// ongeldig" when it breaks the entry rules, the merge's messages, "Profieljournallimiet
// bereikt" when the journal would pass its limits, or the save's messages. Gives
// whether the journal changed; without a change nothing is saved.
[[nodiscard]] core::Result<bool> store_local_entry(
    ProfileJournal& journal, Entry entry, const core::files::FileSteps& steps = core::files::system_file_steps());

// Merges a peer's whole journal: "Profieljournalprotocol ongeldig" for
// another protocol or more than 32 entries, "Profieljournalbericht ongeldig"
// at the first entry that breaks the rules, the merge's messages, the limit,
// the save's messages. Any message leaves the journal as it was; an equal
// result saves nothing.
[[nodiscard]] core::Result<void> merge_received(ProfileJournal& journal, std::uint8_t protocol,
                                                std::vector<Entry> received,
                                                const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace peer::member_profiles
