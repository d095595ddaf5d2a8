#pragma once
// Reading journal entries and the journal file's record from JSON values:
// members in any order, each at most once, none unknown; a record may also be
// the array of its values in member order. `confirmed` and `base_revision`
// may be null or left out of an object; every other member is required.
// Lengths and counts are not limited here: the entry rules and the journal
// limits do that.
//
// The read errors describe the format for logs only; every caller shows its
// own message instead.

#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// One entry.
[[nodiscard]] core::json::Read<Entry> read_entry(const core::json::Value& value, const core::json::Annotations* notes);

// An array of entries, in the order they stand. `notes` are the annotations
// of the text the value was read from (members given twice are refused only
// with them).
[[nodiscard]] core::json::Read<std::vector<Entry>> read_entries(const core::json::Value& value,
                                                                const core::json::Annotations* notes);

// The journal file's record: `version` (0 to 255) and `entries`.
[[nodiscard]] core::json::Read<Disk> read_disk(const core::json::Value& value, const core::json::Annotations* notes);

}  // namespace peer::member_profiles
