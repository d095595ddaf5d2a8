#include "core/actions/deletion_actions.hpp"

namespace core::actions {

// Not built yet.
ActionResult song_delete_preview(ActionCall&) { return fail("Onbekende zezododaactie"); }

ActionResult song_delete(ActionCall&) { return fail("Onbekende zezododaactie"); }

}  // namespace core::actions
