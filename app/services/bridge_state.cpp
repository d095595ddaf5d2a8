/*
 * Answers the "bridge/" paths from the running bridge when there is one, and otherwise from the
 * stored start error alone.
 */
#include "app/services/bridge_state.hpp"

#include "app/messages.hpp"

namespace app {

core::Result<core::json::Value> BridgeGuard::grant_browser_access(std::string_view, std::string_view,
                                                                  std::string_view) {
  return core::fail(message::bridge_not_ready);
}

core::Result<core::json::Value> bridge_api(const BridgeState& bridge, std::string_view path,
                                           const core::json::Value& body) {
  if (bridge.running) return bridge.running->bridge_status(path, body);
  // Status still succeeds without a bridge, carrying the start error and an empty device list;
  // other paths fail with that error.
  if (path == "bridge/status") {
    return core::json::Value{
        {"ready", false}, {"enabled", false}, {"error", bridge.start_error}, {"devices", core::json::Value::array()}};
  }
  return core::fail(bridge.start_error);
}

}  // namespace app
