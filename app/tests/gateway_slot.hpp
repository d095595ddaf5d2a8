#pragma once
// Set-up starts the process's gateway into its slot, where it would stay for
// the rest of the process: a test that runs set-up stops that gateway at its
// end and empties the slot, so that the next set-up starts a gateway of its
// own and the tests without one find none.

#include "network/gateway/service_loop.hpp"
#include "network/gateway/slot.hpp"

namespace app::testing {

inline void stop_gateway_in_slot() {
  const auto gateway = network::gateway::gateway_in_slot();
  if (gateway == nullptr) return;
  network::gateway::stop_service(*gateway);
  network::gateway::release_slot(gateway);
}

}  // namespace app::testing
