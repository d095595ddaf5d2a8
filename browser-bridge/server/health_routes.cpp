/*
 * Turns the bridge's shared state into the JSON values that the HTTPS connection sends.
 */
#include "browser-bridge/server/health_routes.hpp"

namespace browser_bridge::server {

core::json::Value health(BridgeShared& bridge) {
  auto state = bridge.state.lock();
  if (state.poisoned()) return {{"ready", false}};
  return {{"id", state->identity.id},
          {"protocol", browser_protocol},
          {"ready", state->enabled},
          {"service", state->identity.service}};
}

core::json::Value revocations(BridgeShared& bridge) {
  std::vector<Revocation> copy;
  // The lock ends with this `if`, so the copy is turned into JSON without holding up other users
  // of the state.
  if (auto state = bridge.state.lock(); !state.poisoned()) copy = state->revoked;
  return {{"revoked", revocations_to_json(copy)}};
}

}  // namespace browser_bridge::server
