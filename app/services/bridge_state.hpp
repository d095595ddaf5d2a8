#pragma once
// `BridgeState`: the slot of the browser bridge. Either the running bridge
// (shared with whoever else holds it; the last release closes the bridge) or
// the text that tells why it did not start.

#include <memory>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

class BridgeGuard {
 public:
  virtual ~BridgeGuard() = default;
  // The bridge's own API: "bridge/status", "bridge/enable", "bridge/revoke",
  // "bridge/pair".
  [[nodiscard]] virtual core::Result<core::json::Value> bridge_status(std::string_view path,
                                                                      const core::json::Value& body) = 0;
  // The app fell asleep (true) or woke (false); a guard without a running
  // bridge behind it has nothing to do.
  virtual void apply_sleep(bool asleep) {}

  // Issues a browser grant without a member for an approved browser: its
  // {grant, root, namespace, endpoints}, or the bridge's message; a guard
  // that cannot issue grants answers "Webbrug niet gereed".
  [[nodiscard]] virtual core::Result<core::json::Value> grant_browser_access(std::string_view browser_id,
                                                                             std::string_view public_key,
                                                                             std::string_view name);
};

struct BridgeState {
  std::shared_ptr<BridgeGuard> running;  // null when the bridge did not start
  std::string start_error;
};

// The app side of the "bridge/" paths: the running bridge's answer, or
// without one the start error (for "bridge/status" inside its fallback
// object).
[[nodiscard]] core::Result<core::json::Value> bridge_api(const BridgeState& bridge, std::string_view path,
                                                         const core::json::Value& body);

}  // namespace app
