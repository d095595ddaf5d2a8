// The pause of automatic online work as the cloud worker asks it: off
// without a gateway in this process; with one, on while the app sleeps or
// the bridge role lends this device's internet; and the slot emptied again
// only by its own gateway.

#include "network/gateway/slot.hpp"

#include <gtest/gtest.h>

#include "network/activity.hpp"
#include "network/tests/gateway/fake_state.hpp"

namespace network::gateway {
namespace {

// The slot and the activity record are the process's own: each test puts
// them back as it found them, however it ends.
class GatewaySlot : public ::testing::Test {
 protected:
  void TearDown() override {
    release_slot(state);
    network::install_activity_record({});
  }

  std::shared_ptr<bool> asleep = std::make_shared<bool>(true);
  std::shared_ptr<GatewayState> state = test::fake_state(std::make_shared<test::FakeClocks>());
};

TEST_F(GatewaySlot, OnlinePausedWhileAsleepOrLending) {
  network::install_activity_record([asleep = asleep] { return *asleep; });
  ASSERT_EQ(gateway_in_slot(), nullptr);
  EXPECT_FALSE(online_paused());

  ASSERT_EQ(fill_slot(state), state);
  EXPECT_TRUE(online_paused());
  *asleep = false;
  EXPECT_FALSE(online_paused());
  state->settings.enabled = true;
  EXPECT_TRUE(online_paused());
  EXPECT_TRUE(bridge_role_on());
  state->settings.enabled = false;
  EXPECT_FALSE(online_paused());
}

// Only the gateway the slot holds empties it; a second one is turned away
// and its release leaves the first in place.
TEST_F(GatewaySlot, OnlyItsOwnGatewayEmptiesIt) {
  ASSERT_EQ(fill_slot(state), state);
  const auto other = test::fake_state(std::make_shared<test::FakeClocks>());
  EXPECT_EQ(fill_slot(other), state);
  release_slot(other);
  EXPECT_EQ(gateway_in_slot(), state);
  release_slot(state);
  EXPECT_EQ(gateway_in_slot(), nullptr);
  EXPECT_EQ(fill_slot(other), other);
  release_slot(other);
}

}  // namespace
}  // namespace network::gateway
