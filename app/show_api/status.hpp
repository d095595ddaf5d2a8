#pragma once
// The combined status: the picture of the whole app that most show API
// replies carry, built fresh for each use.

#include "app/context.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

// The library's state view (with "digest" and "position"), plus the members
// "network" (peer status), "cloud", "gateway" and "output". Any part's user
// message fails the whole status. Takes the library lock: the caller must
// not hold it.
[[nodiscard]] core::Result<core::json::Value> status_value(AppContext& context);

// {"state": combined status}.
[[nodiscard]] core::Result<core::json::Value> state_envelope(AppContext& context);

// An action's reply with its state view brought up to date: a member
// "state" holding an object is replaced by the combined status; a reply that
// is itself a state view (it has "playback_songs") becomes the combined
// status; anything else comes back unchanged.
[[nodiscard]] core::Result<core::json::Value> refresh_reply_state(AppContext& context, core::json::Value reply);

// The gateway's status member; no local gateway runs in this version.
[[nodiscard]] core::json::Value gateway_status();

}  // namespace app
