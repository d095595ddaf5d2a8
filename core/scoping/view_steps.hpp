#pragma once
// The steps that the view actions share: the context check, the side that a
// scope word names, and the commit that is saved before it counts.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"
#include "core/scopes/local.hpp"
#include "core/scopes/records.hpp"
#include "core/scoping/view_actions.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/revision.hpp"

namespace core::scoping {

// The request's context must be the document's, member by member.
[[nodiscard]] Result<void> check_active_context(const library::Data& document, const scopes::Context& context);

// The profile side ("personal": scope store, context `user`) or the project
// side ("project": library store, context `project`).
struct Side {
  bool project = false;
  scopes::ScopeKeys keys;
};

[[nodiscard]] Result<Side> side_of(std::string_view kind);
[[nodiscard]] sync::Store& side_store(library::Data& document, const Side& side);
[[nodiscard]] const sync::Store& side_store(const library::Data& document, const Side& side);
[[nodiscard]] std::optional<std::string>& side_selection(scopes::Context& context, const Side& side);

// Commits `value` to `key` in the side's store of a copy of the document
// against `heads`, lets `also` change the copy further, saves it and makes
// it live; answers the state view.
template <class Also>
[[nodiscard]] Result<json::Value> commit_and_save(library::LibraryState& state, const Side& side,
                                                  const std::string& key, std::optional<json::Value> value,
                                                  const sync::RevisionIds& heads, const ViewInputs& inputs,
                                                  Also&& also) {
  CORE_CHECK(library::update_library(state, [&](library::Data& copy) -> Result<void> {
    CORE_CHECK(
        sync::commit_change(side_store(copy, side), key, copy.actor, std::move(value), heads, inputs.wall_clock_ms));
    also(copy);
    return ok();
  }));
  return inputs.state_view(state.document);
}

}  // namespace core::scoping
