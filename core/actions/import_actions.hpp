#pragma once
// Song lists, title lists, library bundles and outside exports taken in
// all or nothing, with their previews.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult import_songs(ActionCall& call);
[[nodiscard]] ActionResult import_titles(ActionCall& call);
[[nodiscard]] ActionResult import_bundle(ActionCall& call);
[[nodiscard]] ActionResult preview_bundle(ActionCall& call);
[[nodiscard]] ActionResult import_bandhelper(ActionCall& call);
[[nodiscard]] ActionResult preview_bandhelper(ActionCall& call);

}  // namespace core::actions
