#pragma once
// The agenda: the feed address, the cached online agenda, calendar imports
// and the link from an appointment to a set list.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] ActionResult agenda_feed(ActionCall& call);
[[nodiscard]] ActionResult agenda_cache(ActionCall& call);
[[nodiscard]] ActionResult agenda_cache_ics(ActionCall& call);
[[nodiscard]] ActionResult agenda_link_set(ActionCall& call);
[[nodiscard]] ActionResult agenda_preview_ics(ActionCall& call);
[[nodiscard]] ActionResult agenda_import_ics(ActionCall& call);

}  // namespace core::actions
