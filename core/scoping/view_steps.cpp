#include "core/scoping/view_steps.hpp"

namespace core::scopes {

Result<void> check_active_context(const Data& document, const Context& context) {
  if (context != document.scopes.context)
    return fail("De actieve weergave is intussen veranderd. Open de variant opnieuw.");
  return ok();
}

Result<Side> side_of(std::string_view kind) {
  if (kind == personal_word) return Side{false, scope_keys(false)};
  if (kind == project_word) return Side{true, scope_keys(true)};
  return fail("Kies een persoonlijke of projectweergave");
}

sync::Store& side_store(Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

const sync::Store& side_store(const Data& document, const Side& side) {
  return side.project ? document.store : document.scopes.store;
}

std::optional<std::string>& side_selection(Context& context, const Side& side) {
  return side.project ? context.project : context.user;
}

}  // namespace core::scopes
