#pragma once
// What the browser learns of an error value (an object whose `error` is a
// Dutch message, see service_client.hpp).
//
// `error_event_data`: the payload of an "error" event: `error` (the value's
// text `error`, else "Mirl niet bereikbaar"), then whichever of `reason`,
// `retry`, `outdated`, `expired`, `not_configured` and `status` the value
// has; nothing else of it.
//
// `is_conversation_gone`: the service says the conversation is no longer
// there: `outdated` or `expired` is true, or `status` is the integer 404
// or 410 (a float or a text does not count).

#include "core/json/value.hpp"

namespace mirl::web {

[[nodiscard]] core::json::Value error_event_data(const core::json::Value& error);
[[nodiscard]] bool is_conversation_gone(const core::json::Value& error);

}  // namespace mirl::web
