#pragma once
// The end that every single-item change shares: commit one item in a copy of
// the live document, save the copy, and only then let it become live. The
// reply is built from the live library after the change.

#include <optional>
#include <string_view>
#include <utility>

#include "core/live/action_call.hpp"
#include "core/actions/change_save.hpp"
#include "core/actions/item_commit.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

// Commits `value` (none deletes) as the item `key` against `heads`, lets
// `also` change the same copy of the document (the show position fields
// that follow the item), saves it and answers the state view, which is
// built beside the file's write. A refused commit or a failed save answers
// its message and leaves the live library as it was.
template <class Also>
[[nodiscard]] live::ActionResult save_item(live::ActionCall& call, std::string_view key,
                                           std::optional<json::Value> value, const sync::RevisionIds& heads,
                                           Also&& also) {
  const std::uint64_t wall_clock_ms = call.wall_clock_ms();
  return save_change(call, ViewSide::runner, [&](library::Data& copy) -> Result<void> {
    CORE_CHECK(commit_item(copy, key, std::move(value), heads, wall_clock_ms));
    also(copy);
    return ok();
  });
}

[[nodiscard]] inline live::ActionResult save_item(live::ActionCall& call, std::string_view key,
                                                  std::optional<json::Value> value, const sync::RevisionIds& heads) {
  return save_item(call, key, std::move(value), heads, [](library::Data&) {});
}

}  // namespace core::actions
