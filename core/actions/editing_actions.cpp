#include "core/actions/editing_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult song_edit(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult song_presets(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult set_save(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult set_delete(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult preset_save(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult link_set(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
