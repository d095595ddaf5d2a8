#include "core/actions/agenda_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult agenda_feed(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult agenda_cache(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult agenda_cache_ics(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult agenda_link_set(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult agenda_preview_ics(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult agenda_import_ics(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
