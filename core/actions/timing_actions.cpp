#include "core/actions/timing_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult set_plan(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult set_duration(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
