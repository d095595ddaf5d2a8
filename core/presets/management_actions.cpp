#include "core/presets/management_actions.hpp"

namespace core::midi_management {

// Not built yet.
ActionResult run_device_action(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::midi_management
