#pragma once
// The cloud actions of the show API ("cloud/status", "cloud/refresh",
// "cloud/connect", "cloud/settings", "cloud/forget") and the status document
// they answer. The document has eleven members in key order (`bridge_mode`,
// `busy`, `configured`, `digest`, `enabled`, `error`, `gateway`,
// `generation`, `last_success`, `name`, `warning`) and never holds the
// origin or the token.

#include <string_view>

#include "cloud/shared_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace cloud {

// Every path but "cloud/status" holds `state` until its changes are made,
// and lets go of it before the document is built.
[[nodiscard]] core::Result<core::json::Value> handle_action(SharedState& shared, std::string_view path,
                                                            const core::json::Value& body);

// Lock order: `state`, then the library (for the digest only).
[[nodiscard]] core::Result<core::json::Value> status(SharedState& shared);

}  // namespace cloud
