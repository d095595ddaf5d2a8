#pragma once
// The whole synchronised library as a sync package, and settling conflicts.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult sync_export(ActionCall& call);
[[nodiscard]] ActionResult sync_export_text(ActionCall& call);
[[nodiscard]] ActionResult sync_import(ActionCall& call);
[[nodiscard]] ActionResult sync_import_text(ActionCall& call);
[[nodiscard]] ActionResult sync_versions(ActionCall& call);
[[nodiscard]] ActionResult sync_resolve(ActionCall& call);

}  // namespace core::actions
