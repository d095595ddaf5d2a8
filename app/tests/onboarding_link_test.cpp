#include "app/services/onboarding_link.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/messages.hpp"
#include "app/setup.hpp"
#include "app/tests/fakes.hpp"
#include "app/tests/gateway_slot.hpp"
#include "browser-bridge/onboarding_local/link_file.hpp"
#include "network/companion/loopback.hpp"
#include "network/wire/labels.hpp"
#include "platform/tests/waiting.hpp"

namespace app {
namespace {

using browser_bridge::onboarding_local::Endpoint;
using browser_bridge::onboarding_local::read_link_file;
using core::json::Value;

class OnboardingLink : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove_all(folder); }
  void TearDown() override {
    testing::stop_gateway_in_slot();
    std::filesystem::remove_all(folder);
  }

  // The reply of the link at `endpoint` to one request.
  static core::Result<Value> ask(const Endpoint& endpoint, const Value& body) {
    auto socket = network::companion::connect_loopback(endpoint.port, std::chrono::seconds(2));
    if (!socket) return core::fail("no connection");
    CORE_TRY(auto session,
             network::wire::open_session(std::move(*socket), endpoint.key, true, network::wire::labels::onboarding));
    CORE_CHECK(network::wire::send_value(session, Value{{"actor", "mixlane"}, {"body", body}}));
    return network::wire::receive_value(session);
  }

  // CTest runs the tests of this suite at once, each in a process of its own.
  std::string folder = ::testing::TempDir() + "divadi-onboarding-link-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/data";
  std::string link = folder + "/onboarding-local.json";
  testing::FakeClock clock;
  std::shared_ptr<AppActivity> activity = std::make_shared<AppActivity>(clock, [](bool) {});
};

bool version_four_halves(const browser_bridge::onboarding_local::Key& key) {
  for (const std::size_t half : {0u, 16u})
    if (key[half + 6] < 64 || key[half + 6] > 79 || key[half + 8] < 128 || key[half + 8] > 191) return false;
  return true;
}

TEST_F(OnboardingLink, EachStartHasItsOwnPortAndKey) {
  auto first = start_onboarding_local_link(folder, activity);
  ASSERT_TRUE(first) << first.error().message;
  auto second = start_onboarding_local_link(folder, activity);
  ASSERT_TRUE(second) << second.error().message;
  const Endpoint a = first->link->endpoint(), b = second->link->endpoint();
  EXPECT_NE(a.port, b.port);
  EXPECT_NE(a.key, b.key);
  EXPECT_TRUE(version_four_halves(a.key));
  EXPECT_TRUE(version_four_halves(b.key));
  EXPECT_EQ(read_link_file(link)->key, b.key);
  // The older start's release leaves the newer one's file.
  first = core::fail("released");
  EXPECT_EQ(read_link_file(link)->key, b.key);
  second = core::fail("released");
  EXPECT_FALSE(std::filesystem::exists(link));
}

TEST_F(OnboardingLink, AnswersTheFixedUserAndSleepsWithTheApp) {
  auto runtime = start_onboarding_local_link(folder, activity);
  ASSERT_TRUE(runtime) << runtime.error().message;
  const Endpoint endpoint = runtime->link->endpoint();
  EXPECT_EQ(*ask(endpoint, {{"op", "ping"}}), (Value{{"value", {{"ready", true}}}}));
  // Without a suite profile or a member file this device has no fixed user.
  EXPECT_EQ(*ask(endpoint, {{"op", "identity"}, {"input", Value::object()}}), (Value{{"value", nullptr}}));
  clock.advance(std::chrono::hours(6));
  activity->tick();
  ASSERT_TRUE(activity->is_suspended());
  EXPECT_TRUE(platform::test::eventually([this] { return !std::filesystem::exists(link); }));
}

// The link's file cannot take its place: set-up stops, and the companion
// entry started before it is gone again.
TEST_F(OnboardingLink, AFailedStartStopsSetUp) {
  std::filesystem::create_directories(link + "/inside");
  auto running = setup(folder, no_library_loader(), clock);
  ASSERT_FALSE(running);
  EXPECT_EQ(running.error().message, "Lokale koppeling niet opgeslagen");
  EXPECT_FALSE(std::filesystem::exists(folder + "/companion.json"));
}

}  // namespace
}  // namespace app
