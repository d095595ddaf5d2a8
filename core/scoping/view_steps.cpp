#include "core/scoping/view_steps.hpp"

namespace core::scoping {

Result<void> check_active_context(const library::Data& document, const scopes::Context& context) {
  if (context != document.scopes.context)
    return fail("De actieve weergave is intussen veranderd. Open de variant opnieuw.");
  return ok();
}

Result<Side> side_of(std::string_view kind) {
  if (kind == scopes::personal_word) return Side{false, scopes::scope_keys(false)};
  if (kind == scopes::project_word) return Side{true, scopes::scope_keys(true)};
  return fail("Kies een persoonlijke of projectweergave");
}

sync::Store& side_store(library::Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

const sync::Store& side_store(const library::Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

std::optional<std::string>& side_selection(scopes::Context& context, const Side& side) {
  return side.project ? context.project : context.user;
}

}  // namespace core::scoping
