#include "core/actions/midi_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult midi_settings(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult midi_trigger_preview(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult midi_navigate_preview(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult midi_preview(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult midi_simulate(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
