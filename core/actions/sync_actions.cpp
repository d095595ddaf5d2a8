#include "core/actions/sync_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult sync_export(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult sync_export_text(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult sync_import(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult sync_import_text(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult sync_versions(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult sync_resolve(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
