#pragma once
// The journal's one conflict rule: how a received entry for a profile joins
// the entry this device holds for it, and the equality it is measured by.
// Pure functions over records; the callers hold the band-state lock.

#include "core/result.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// Equality in which the number kinds count (10 and 10.0 differ) and the
// patches are compared in order.
[[nodiscard]] bool patches_equal(const Patch& a, const Patch& b);
[[nodiscard]] bool entries_equal(const Entry& a, const Entry& b);
[[nodiscard]] bool entry_maps_equal(const Entries& a, const Entries& b);

// Merges `received` into `local` (same key): the higher confirmed revision
// wins, an equal one must carry the same profile; patches join by id, those
// the confirmed profile already reflects are dropped, and the rest are
// sorted by id. Gives whether `local` changed. On any message `local` stays
// as it was: "Profielidentiteit in peerbericht klopt niet", "Twee
// verschillende profielbevestigingen hebben dezelfde revisie", "Een
// profielwijzigings-ID heeft verschillende inhoud", "Profieljournal te
// groot of ongeldig" (the merged entry breaks the entry rules).
[[nodiscard]] core::Result<bool> merge_entries(Entry& local, Entry received);

// Puts `entry` under its key; the entry it replaced, if any.
std::optional<Entry> insert_entry(Entries& entries, Entry entry);

// Merges `entry` into the working journal: into the entry of its key, or as
// a new entry. Gives whether the journal changed.
[[nodiscard]] core::Result<bool> admit_entry(Entries& working, Entry entry);

// At most 32 entries and at most 2,097,152 bytes written as the journal
// file; else "Profieljournallimiet bereikt".
[[nodiscard]] core::Result<void> check_journal_limits(const Entries& entries);

}  // namespace peer::member_profiles
