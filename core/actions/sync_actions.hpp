#pragma once
// The whole synchronised library as a sync package, and settling conflicts.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult sync_export(live::ActionCall& call);
[[nodiscard]] live::ActionResult sync_export_text(live::ActionCall& call);
[[nodiscard]] live::ActionResult sync_import(live::ActionCall& call);
[[nodiscard]] live::ActionResult sync_import_text(live::ActionCall& call);
[[nodiscard]] live::ActionResult sync_versions(live::ActionCall& call);
[[nodiscard]] live::ActionResult sync_resolve(live::ActionCall& call);

}  // namespace core::actions
