#pragma once
// A gateway state without a service thread, on clocks the test moves, with
// a fixed band identity, for the parts that only read and change the state.

#include <memory>

#include "network/gateway/files.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway::test {

inline const std::string band_key = "8f2a55c09e13b7d46a01ee3c7758b2904d6f1e8a3c2b59d07e46a1f3c8b5d290";

struct FakeClocks {
  Monotonic::time_point monotonic = Monotonic::time_point(std::chrono::hours(100));
  std::uint64_t unix_seconds = 1'800'000'000;
};

inline std::shared_ptr<GatewayState> fake_state(const std::shared_ptr<FakeClocks>& clocks, std::string data_dir = {}) {
  auto state = std::make_shared<GatewayState>();
  state->data_dir = std::move(data_dir);
  state->password = std::string(64, 'c');
  state->settings = Settings{false, "3f2b8c4e-1a2b-4c3d-8e9f-0a1b2c3d4e5f"};
  state->clocks.monotonic = [clocks] { return clocks->monotonic; };
  state->clocks.unix_seconds = [clocks] { return clocks->unix_seconds; };
  state->band_identity = [] { return parse_band_identity("{\"key\":\"" + band_key + "\"}"); };
  return state;
}

}  // namespace network::gateway::test
