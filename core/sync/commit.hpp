#pragma once
// Committing a change of one item: the one way in which this device makes an
// ordinary revision.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/revision.hpp"
#include "core/sync/store.hpp"

namespace core::sync {

// Adds a revision of the item `key` with `value` (none deletes the item) that
// follows all of the item's current heads, and returns its revision id.
// `expected` are the heads that the caller read; a change made against other
// heads is refused. `device` is this device's id, `wall_clock_ms` the system
// clock in whole milliseconds since 1970 UTC (0 before it). The revision's
// change clock lies after every clock of the store, even when the system
// clock went back. The store changes only on success.
[[nodiscard]] Result<std::string> commit_change(Store& store, std::string_view key, std::string_view device,
                                                std::optional<json::Value> value, const RevisionIds& expected,
                                                std::uint64_t wall_clock_ms);

// The same, answering the revision made: for a caller that keeps nothing of
// it, or reads its id from it, without a copy of the id.
[[nodiscard]] Result<Revision> commit_revision(Store& store, std::string_view key, std::string_view device,
                                               std::optional<json::Value> value, const RevisionIds& expected,
                                               std::uint64_t wall_clock_ms);
// The same for a value that is not null, whose canonical text the caller
// has written already as `value_text`.
[[nodiscard]] Result<Revision> commit_written(Store& store, std::string_view key, std::string_view device,
                                              json::Value value, std::string_view value_text,
                                              const RevisionIds& expected, std::uint64_t wall_clock_ms);
// The same with no value beside its text: the revision reads its value from
// the text if anything asks for it.
// `made_ahead`, the revision of `value_text` made before the commit
// (`next_commit_actors`), is taken in place of the one the commit would make
// when it has the key, actor and parents that one would have and a text as
// long; else the commit makes its own. Only the making is spared: every
// check runs as it does without one.
[[nodiscard]] Result<Revision> commit_text(Store& store, std::string_view key, std::string_view device,
                                           std::string_view value_text, const RevisionIds& expected,
                                           std::uint64_t wall_clock_ms, const Revision* made_ahead = nullptr);

// The actors that the next `count` commits by `device` on `store` take, in
// turn, when each succeeds: fewer where the clocks run out. For revisions
// made ahead of their commits, on another thread.
[[nodiscard]] std::vector<std::string> next_commit_actors(const Store& store, std::string_view device,
                                                          std::size_t count, std::uint64_t wall_clock_ms);

// An item to commit that the store does not hold, with the length of its
// value's canonical text.
struct NewItem {
  std::string_view key;
  std::size_t value_text_size = 0;
};

// Whether `commit_text` of each of `items` in turn (each key once) with no
// expected heads would succeed on `store`: worked out from what the store
// keeps and the sizes the revisions would have, without one made, for a
// caller that only needs to know. False when any of them would be refused,
// or the store fails its check already: only the commits tell why.
[[nodiscard]] bool new_items_would_commit(const Store& store, std::string_view device, std::span<const NewItem> items,
                                          std::uint64_t wall_clock_ms);

}  // namespace core::sync
