#pragma once
// Pairing by code: a browser without a grant answers the challenge with
// {"type":"pair","token","browser","public_key","name"} and gets a grant
// for its own key, recorded among the issued grants.
//
// Holds the state lock, and under it the pairing slot's lock, for the whole
// step, the file write included, so pairings are handled one after the
// other and each sees the issued map and the code's grant as the last one
// left them. Nothing changes unless the save succeeded: the configuration
// copy becomes live and the code remembers its grant only after it. A
// browser that pairs again with the same code, id and key gets the same
// grant and adds nothing, so a browser whose proof failed can try again.
// The code, the grant and the key never reach a log line.

#include <cstdint>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t pairing_code_length = 64;
inline constexpr std::size_t device_name_chars = 40;

// The grant for the "pair" message, issued with `identity` (the session's
// copy); or the Dutch reason the session ends for.
[[nodiscard]] core::Result<Grant> pair_by_code(BridgeShared& bridge, const Identity& identity,
                                               const core::json::Value& message);

// The device name a browser gave, without control characters and at most
// 40 characters; "Webapparaat" when it gave no text.
[[nodiscard]] std::string device_name(const core::json::Value& message);

}  // namespace browser_bridge::server
