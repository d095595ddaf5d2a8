#pragma once
// `GatewaySlot`: the process-wide cell that holds the first gateway started
// in the process, set at most once while that gateway serves. Readers that
// find it empty act as if no gateway runs here (another process's proxy
// may).

#include <memory>

#include "network/gateway/state.hpp"

namespace network::gateway {

// The gateway of this process, or null.
[[nodiscard]] std::shared_ptr<GatewayState> gateway_in_slot();

// Puts `state` in the slot when it is empty; answers the gateway the slot
// holds afterwards (`state` or the one that was there).
[[nodiscard]] std::shared_ptr<GatewayState> fill_slot(std::shared_ptr<GatewayState> state);

// Empties the slot when it holds `state`, whose gateway stops: its proxy
// answers no more, and a test that filled the slot leaves the process as it
// found it.
void release_slot(const std::shared_ptr<GatewayState>& state);

// Whether the bridge role of this process's gateway is on (false without a
// gateway): the peer service, the output and the cloud worker stay idle
// while it is.
[[nodiscard]] bool bridge_role_on();

// Whether automatic online work waits now: while the app sleeps or this
// process's gateway lends its internet; false without a gateway.
[[nodiscard]] bool online_paused();

}  // namespace network::gateway
