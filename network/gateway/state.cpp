/*
 * Small operations on the gateway's shared state, for use from its several threads. One that
 * touches a guarded field holds that field's own lock for a single short step and takes no second
 * lock meanwhile; going to sleep takes the route and connection locks one after the other.
 */
#include "network/gateway/state.hpp"

#include <sys/socket.h>

#include <algorithm>

namespace network::gateway {

bool same_address(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The epoch counts too: a bridge back at the same address and name under a new epoch is a
// different entry.
bool operator==(const BridgeEntry& a, const BridgeEntry& b) {
  return same_address(a.addr, b.addr) && a.name == b.name && a.epoch == b.epoch;
}

bool network_unchanged(const NetworkStatus& snapshot, const NetworkStatus& now) {
  if (snapshot.first != now.first || snapshot.second != now.second || snapshot.flag != now.flag) return false;
  // After a snapshot of kind 1, a present kind 3 passes when the address is the same, while 0 or 2
  // fails. After a snapshot of kind 0, a present kind 2 passes.
  if (snapshot.kind == 1) return now.kind % 2 == 1 && now.address == snapshot.address;
  return now.kind % 2 == 0;
}

bool is_bridge_enabled(GatewayState& state) {
  const std::lock_guard lock(state.settings_lock);
  return state.settings.enabled;
}

void clear_route(GatewayState& state) {
  const std::lock_guard lock(state.route_lock);
  state.route.reset();
}

bool bridge_listed(GatewayState& state, const BridgeEntry& entry) {
  const std::lock_guard lock(state.bridges_lock);
  return std::find(state.bridges.begin(), state.bridges.end(), entry) != state.bridges.end();
}

void close_connections(GatewayState& state) {
  const std::lock_guard lock(state.connections_lock);
  // Shut down but not closed, so that a thread blocked on the socket returns while the descriptor
  // number stays taken.
  for (const auto& [id, socket] : state.connections) (void)::shutdown(socket.get(), SHUT_RDWR);
}

void set_change_listener(GatewayState& state, std::shared_ptr<std::function<void()>> listener) {
  const std::lock_guard lock(state.change_listener_lock);
  state.change_listener = std::move(listener);
}

void set_sleeping(GatewayState& state, bool asleep) {
  state.sleeping = asleep;
  ++state.generation;
  clear_route(state);
  if (asleep) close_connections(state);
}

}  // namespace network::gateway
