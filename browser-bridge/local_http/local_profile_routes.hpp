#pragma once
// `/local/member-profile`: a personal link's member profile, relayed to the
// app; `/local/member-profile/lan`: its profile snapshot, exchanged with the
// app's copy. The route's checks run on the server's thread; the app's work runs
// on the blocking pool, and its answer is used only when the session is
// still the same one afterwards (not logged out, replaced or withdrawn in
// the meantime).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

// What a handler hands to the app: `call` on the blocking pool, `finish`
// back on the server's thread with its result (none when the task failed).
struct AppWork {
  std::function<core::Result<core::json::Value>()> call;
  std::function<Response(std::optional<core::Result<core::json::Value>>)> finish;
};
using Handled = std::variant<Response, AppWork>;

// The browser's answer to the app's reply {status, value[, offline, cached]}.
[[nodiscard]] Response profile_reply(const core::json::Value& reply);

// `body` is the request's whole body, empty when it had none.
[[nodiscard]] Handled member_profile(server::BridgeShared& bridge, boost::beast::http::verb method,
                                     const Headers& headers, std::string_view body, std::uint64_t now);

// The snapshot of an exchange message: a body that is exactly {"snapshot": S}.
[[nodiscard]] core::Result<core::json::Value> read_snapshot_body(std::string_view body);

[[nodiscard]] Handled member_profile_lan(server::BridgeShared& bridge, const Headers& headers, std::string_view body,
                                         std::uint64_t now);

}  // namespace browser_bridge::local_http
