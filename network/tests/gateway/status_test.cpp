/*
 * Checks what the status snapshot reports for a gateway state built in memory, with a clock that
 * the test moves by hand. The route tests store a route, change one thing and take a snapshot.
 * Taking the snapshot is itself what drops a stale route, so they look at the state again
 * afterwards.
 */
#include "network/gateway/status.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "network/gateway/tunnel.hpp"
#include "network/tests/gateway/fake_state.hpp"

namespace network::gateway {
namespace {

// Name and address are fixed, so two entries differ only in their epoch.
BridgeEntry bridge(const char* epoch) {
  BridgeEntry entry{"DIVADI-x._divadi-gw._tcp.local.", epoch, {}};
  entry.addr.sin_family = AF_INET;
  entry.addr.sin_port = htons(17776);
  entry.addr.sin_addr.s_addr = htonl(0xC0A80105);
  return entry;
}

struct RoutedState {
  std::shared_ptr<test::FakeClocks> clocks = std::make_shared<test::FakeClocks>();
  std::shared_ptr<GatewayState> state = test::fake_state(clocks);
  RoutedState() {
    // The list has to hold the same entry that the route names; without it the route would be
    // stale from the start.
    state->bridges = {bridge("e1")};
    remember_route(*state, bridge("e1"), *state->band_identity(), NetworkStatus{}, state->generation,
                   clocks->monotonic);
  }
  bool recent() { return status_snapshot(*state)["mobile_route_recent"].get<bool>(); }
};

// A route is recent for exactly 30 s; a nanosecond later the snapshot drops it.
TEST(GatewayStatus, RouteLivesThirtySeconds) {
  RoutedState routed;
  ASSERT_TRUE(routed.state->route);
  routed.clocks->monotonic += std::chrono::seconds(30);
  EXPECT_TRUE(routed.recent());
  routed.clocks->monotonic += std::chrono::nanoseconds(1);
  EXPECT_FALSE(routed.recent());
  EXPECT_FALSE(routed.state->route);
}

// Whatever changed since the route was stored makes it stale at once.
TEST(GatewayStatus, StaleRoutes) {
  const std::function<void(GatewayState&)> changes[] = {
      [](GatewayState& s) { ++s.generation; },
      [](GatewayState& s) { s.bridges = {bridge("e2")}; },
      [](GatewayState& s) { s.bridges.clear(); },
      [](GatewayState& s) { s.sleeping = true; },
      [](GatewayState& s) { s.band_identity = [] { return std::optional<BandIdentity>(); }; },
      [](GatewayState& s) { s.network_status = [] {
                              return NetworkStatus{0, 0, false, 1, {192, 168, 1, 5}};
                            }; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    RoutedState routed;
    // Shows that the route was good before the change, so the refusal below can only come from
    // that change. Each case gets a new state, because a dropped route does not come back.
    EXPECT_TRUE(routed.recent()) << i;
    changes[i](*routed.state);
    EXPECT_FALSE(routed.recent()) << i;
    EXPECT_FALSE(routed.state->route) << i;
  }
}

// The status members and their sources.
TEST(GatewayStatus, Members) {
  const auto clocks = std::make_shared<test::FakeClocks>();
  const auto state = test::fake_state(clocks);
  state->meter.requests = 3;
  state->meter.up = 10;
  state->meter.down = 5;
  state->transferring = 1;
  state->bridges = {bridge("e")};
  const auto status = status_snapshot(*state);
  // The day's bytes are up and down together, 10 + 5 = 15, and a count of 1 in `transferring`
  // becomes true. A listed bridge alone does not set `via_bridge`.
  EXPECT_EQ(status.dump(),
            "{\"abnormal_usage\":false,\"active\":0,\"availability_revision\":0,\"available\":true,"
            "\"band_paired\":true,\"bytes_today\":15,\"enabled\":false,\"mobile_route_recent\":false,"
            "\"mobile_tunnel_active\":false,\"requests_today\":3,\"standby\":false,\"transferring\":true,"
            "\"via_bridge\":false}");
}

}  // namespace
}  // namespace network::gateway
