#include "core/actions/selection_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult song_select(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult song_step(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult set_select(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
