/*
 * Hands one item's change to the store's commit, under the document's own actor and against the
 * heads that the caller passes in. The entries differ in what the caller already has: a value or
 * none, a value with its text, or the text alone. A failed commit goes straight back to the caller
 * as the result.
 */
#include "core/actions/item_commit.hpp"

#include <utility>

#include "core/sync/commit.hpp"

namespace core::actions {

Result<void> commit_item(library::Data& document, std::string_view key, std::optional<json::Value> value,
                         const sync::RevisionIds& heads, std::uint64_t wall_clock_ms) {
  // The result of a successful commit is dropped, so the caller learns only that it went through.
  // A missing value travels through this same call as a deletion.
  CORE_CHECK(sync::commit_revision(document.store, key, document.actor, std::move(value), heads, wall_clock_ms));
  return ok();
}

Result<void> commit_written_item(library::Data& document, std::string_view key, json::Value value,
                                 std::string_view value_text, const sync::RevisionIds& heads,
                                 std::uint64_t wall_clock_ms) {
  CORE_CHECK(
      sync::commit_written(document.store, key, document.actor, std::move(value), value_text, heads, wall_clock_ms));
  return ok();
}

Result<std::string> commit_text_item(library::Data& document, std::string_view key, std::string_view value_text,
                                     const sync::RevisionIds& heads, std::uint64_t wall_clock_ms,
                                     const sync::Revision* made_ahead) {
  // The revision is kept here, unlike in the two functions above, because the caller is answered
  // its id.
  CORE_TRY(const auto revision,
           sync::commit_text(document.store, key, document.actor, value_text, heads, wall_clock_ms, made_ahead));
  return revision.revision_id();
}

}  // namespace core::actions
