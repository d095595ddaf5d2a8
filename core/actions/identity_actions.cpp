#include "core/actions/identity_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult device_action(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
