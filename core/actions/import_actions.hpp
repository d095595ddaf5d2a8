#pragma once
// Song lists, title lists, library bundles and outside exports taken in
// all or nothing, with their previews.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult import_songs(live::ActionCall& call);
[[nodiscard]] live::ActionResult import_titles(live::ActionCall& call);
[[nodiscard]] live::ActionResult import_bundle(live::ActionCall& call);
[[nodiscard]] live::ActionResult preview_bundle(live::ActionCall& call);
[[nodiscard]] live::ActionResult import_bandhelper(live::ActionCall& call);
[[nodiscard]] live::ActionResult preview_bandhelper(live::ActionCall& call);

}  // namespace core::actions
