#include "core/smartlists/smart_actions.hpp"

namespace core::smartlists {

// Not built yet.
ActionResult run_action(ActionCall&) { return fail("Onbekende slimme-lijstactie"); }

}  // namespace core::smartlists
