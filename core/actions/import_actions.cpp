#include "core/actions/import_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult import_songs(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult import_titles(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult import_bundle(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult preview_bundle(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult import_bandhelper(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult preview_bandhelper(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
