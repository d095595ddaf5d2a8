#pragma once
// The rules every entry passes before it enters a journal, and the measure
// of a journal's written size. Every routine that admits an entry checks it
// here, keeps the journal at `max_entries` and measures it against
// `max_journal_bytes`.

#include <cstddef>

#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// The protocol tag, `namespace` and `member` as short texts, at most 1,000
// patches with distinct ids, a confirmed revision up to 2^53 - 1 with a valid
// profile document, valid patches, and at most 262,144 bytes written.
[[nodiscard]] bool entry_valid(const Entry& entry);

// True for an entry text of at most `max_entry_bytes`.
[[nodiscard]] inline bool within_size(const std::string& entry_text) { return entry_text.size() <= max_entry_bytes; }

// The length of the journal written as its file record, entries in key
// order.
[[nodiscard]] std::size_t journal_size(const Entries& entries);

}  // namespace peer::member_profiles
