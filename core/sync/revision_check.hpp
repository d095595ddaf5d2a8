#pragma once
// The rules that one revision, and the revisions of one item, must follow
// before a store holding them is accepted.

#include <cstddef>
#include <string_view>

#include "core/result.hpp"
#include "core/sync/history.hpp"
#include "core/sync/revision.hpp"

namespace core::sync {

inline constexpr std::size_t max_revision_bytes = 65'536;
inline constexpr std::size_t max_parents = 64;

// The item key and the actor are 1 to 100 identity characters ("Ongeldige
// item- of apparaatidentiteit"); the canonical text is at most 64 KiB and
// there are at most 64 parents ("Revisie is te groot").
[[nodiscard]] Result<void> check_revision(const Revision& revision);

// The part of the item check below that one revision of the item `key`
// answers for itself beyond the revision check: `revision`, stored under
// `stored_as` among `revisions`.
[[nodiscard]] Result<void> check_filed(std::string_view key, std::string_view stored_as, const Revision& revision,
                                       const ItemRevisions& revisions);
// The same for a revision of an ordinary actor, whose clock `clock` the
// caller has read from it already.
[[nodiscard]] Result<void> check_filed(std::string_view key, std::string_view stored_as, const Revision& revision,
                                       const ItemRevisions& revisions, ChangeClock clock);

// The store check of the item `key`, in its order: the item has revisions;
// each of them, in ascending id order, passes the revision check, belongs to
// the item, is stored under its own id, names only parents of the item and
// carries a clock within range; the item has a head; and its history passes.
// `history` is `check_history(revisions)`, which the caller keeps as well.
[[nodiscard]] Result<void> check_item(std::string_view key, const ItemRevisions& revisions,
                                      const Result<HistoryRecords>& history);

}  // namespace core::sync
