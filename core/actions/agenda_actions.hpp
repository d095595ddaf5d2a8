#pragma once
// The agenda: the feed address, the cached online agenda, calendar imports
// and the link from an appointment to a set list.

#include "core/live/action_call.hpp"

namespace core::actions {

[[nodiscard]] live::ActionResult agenda_feed(live::ActionCall& call);
[[nodiscard]] live::ActionResult agenda_cache(live::ActionCall& call);
[[nodiscard]] live::ActionResult agenda_cache_ics(live::ActionCall& call);
[[nodiscard]] live::ActionResult agenda_link_set(live::ActionCall& call);
[[nodiscard]] live::ActionResult agenda_preview_ics(live::ActionCall& call);
[[nodiscard]] live::ActionResult agenda_import_ics(live::ActionCall& call);

}  // namespace core::actions
