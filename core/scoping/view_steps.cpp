/*
 * Maps a scope word to a side, and a side to the store and the context member it works on; side_of
 * sets the project flag and the keys together, and the other functions follow the flag alone.
 */
#include "core/scoping/view_steps.hpp"
#include "core/scoping/messages.hpp"

namespace core::scoping {

Result<void> check_active_context(const library::Data& document, const scopes::Context& context) {
  if (context != document.scopes.context) return fail(messages::active_view_changed);
  return ok();
}

Result<Side> side_of(std::string_view kind) {
  if (kind == scopes::personal_word) return Side{false, scopes::scope_keys(false)};
  if (kind == scopes::project_word) return Side{true, scopes::scope_keys(true)};
  return fail(messages::choose_personal_or_project_view);
}

sync::Store& side_store(library::Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

const sync::Store& side_store(const library::Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

// The reference points into the caller's context, so assigning through it changes the selection
// there.
std::optional<std::string>& side_selection(scopes::Context& context, const Side& side) {
  return side.project ? context.project : context.user;
}

}  // namespace core::scoping
