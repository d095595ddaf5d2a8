/*
 * Hands each sync request to the library and conflict code. The exports and the version list work
 * from the document, while the imports and the resolve act on the live library and answer with a
 * state view made afterwards.
 */
#include "core/actions/sync_actions.hpp"

#include <utility>

#include "core/actions/state_reply.hpp"
#include "core/conflicts/resolve.hpp"
#include "core/conflicts/versions.hpp"
#include "core/library/package_actions.hpp"

namespace core::actions {
live::ActionResult sync_export(live::ActionCall& call) { return library::export_library(call.document()); }

live::ActionResult sync_export_text(live::ActionCall& call) { return library::export_library_text(call.document()); }

live::ActionResult sync_import(live::ActionCall& call) {
  // The body is given up here, so nothing after this line may rely on its contents. A failed
  // import returns at once, without a state view.
  CORE_TRY(const auto counts, library::import_package(call.live.library, std::move(call.body)));
  return library::import_reply(counts, state_view(call));
}

live::ActionResult sync_import_text(live::ActionCall& call) {
  CORE_TRY(const auto counts, library::import_text_payload(call.live.library, call.body));
  return library::import_reply(counts, state_view(call));
}

live::ActionResult sync_versions(live::ActionCall& call) {
  return conflicts::list_versions(call.document(), call.body);
}

live::ActionResult sync_resolve(live::ActionCall& call) {
  CORE_CHECK(conflicts::resolve(call.live.library, call.body, call.notes, call.wall_clock_ms()));
  return state_view(call);
}

}  // namespace core::actions
