// The pause of automatic online work as the cloud worker asks it: off
// without a gateway in this process; with one, on while the app sleeps or
// the bridge role lends this device's internet.

#include "network/gateway/slot.hpp"

#include <gtest/gtest.h>

#include "network/activity.hpp"
#include "network/tests/gateway/fake_state.hpp"

namespace network::gateway {
namespace {

TEST(GatewaySlot, OnlinePausedWhileAsleepOrLending) {
  auto asleep = std::make_shared<bool>(true);
  network::install_activity_record([asleep] { return *asleep; });
  // The slot is the process's own, so this test fills it once and only here.
  ASSERT_EQ(gateway_in_slot(), nullptr);
  EXPECT_FALSE(online_paused());

  const auto state = fill_slot(test::fake_state(std::make_shared<test::FakeClocks>()));
  EXPECT_TRUE(online_paused());
  *asleep = false;
  EXPECT_FALSE(online_paused());
  state->settings.enabled = true;
  EXPECT_TRUE(online_paused());
  EXPECT_TRUE(bridge_role_on());
  state->settings.enabled = false;
  EXPECT_FALSE(online_paused());
  network::install_activity_record({});
}

}  // namespace
}  // namespace network::gateway
