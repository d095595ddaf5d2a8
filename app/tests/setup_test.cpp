#include "app/setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/services/cloud_link.hpp"
#include "app/tests/fakes.hpp"
#include "app/tests/gateway_slot.hpp"
#include "mirl/local/endpoint.hpp"
#include "network/gateway/slot.hpp"
#include "network/local_link/readiness.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/wire/labels.hpp"
#include "platform/tests/waiting.hpp"

namespace {

using app::testing::Events;

class Setup : public ::testing::Test {
 protected:
  void TearDown() override { app::testing::stop_gateway_in_slot(); }
};

// A loader that refuses the library stops set-up with its message; nothing
// is started.
TEST_F(Setup, ADamagedLibraryStopsTheStart) {
  struct DamagedLibrary final : app::LibraryLoader {
    core::Result<std::unique_ptr<core::view::LibraryAccess>> load(const std::string&) const override {
      return core::fail("Bibliotheek beschadigd; origineel bewaard");
    }
  };
  app::testing::FakeClock clock;
  auto running = app::setup("/nonexistent", DamagedLibrary{}, clock);
  ASSERT_FALSE(running.ok());
  EXPECT_EQ(running.error().message, "Bibliotheek beschadigd; origineel bewaard");
}

// Set-up with this version's loader gives a context whose library answers
// the unknown-action message, whose missing services say so and whose
// running bridge reads its own requests.
TEST_F(Setup, TheStartWithoutALibraryRuns) {
  app::testing::FakeClock clock;
  const std::string folder = ::testing::TempDir() + "divadi-setup-runs";
  auto running = app::setup(folder, app::no_library_loader(), clock);
  ASSERT_TRUE(running.ok()) << running.error().message;
  auto& context = *running->context;
  EXPECT_EQ(context.data_folder, folder);
  auto outcome = app::run_library_action(*context.library, "song/edit", core::json::Value::object(), true);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, "Onbekende zezododaactie");
  EXPECT_TRUE(context.output->disarm().ok());
  EXPECT_EQ(app::bridge_api(context.bridge, "bridge/enable", {}).error().message, "Kies aan of uit");
  const auto gateway = network::gateway::gateway_in_slot();
  ASSERT_NE(gateway, nullptr);
  const std::lock_guard lock(gateway->change_listener_lock);
  EXPECT_NE(gateway->change_listener, nullptr);
}

// A band bridge newly found asks the cloud worker for a sync while it runs,
// and nothing once it is gone.
TEST_F(Setup, ANewBridgeAsksTheCloudWorkerForASync) {
  auto events = std::make_shared<Events>();
  auto cloud = std::make_shared<app::testing::FakeCloud>(events);
  const auto listener = app::sync_on_new_bridge(cloud);
  (*listener)();
  EXPECT_EQ(*events, (Events{"sync requested"}));
  cloud.reset();
  (*listener)();
  EXPECT_EQ(*events, (Events{"sync requested", "cloud released"}));
}

// Sleep switches the output off and pauses the services; waking resumes
// them, raises the changed flag and asks for a sync.
TEST_F(Setup, TheSleepCallbackReachesEveryService) {
  auto events = std::make_shared<Events>();
  const auto on_change = app::on_activity_change(std::make_shared<app::testing::FakeOutput>(events),
                                                 std::make_shared<app::testing::FakePeer>(events),
                                                 std::make_shared<app::testing::FakeCloud>(events));
  on_change(true);
  EXPECT_EQ(*events, (Events{"output asleep", "disarm", "peer asleep", "cloud asleep"}));
  events->clear();
  on_change(false);
  EXPECT_EQ(*events, (Events{"output awake", "peer awake", "changed flag", "cloud awake", "sync requested"}));
}

// Falling asleep reaches the running bridge, and so does waking.
TEST_F(Setup, SleepReachesTheBridge) {
  app::testing::FakeClock clock;
  auto running = app::setup(::testing::TempDir() + "divadi-setup-sleeps", app::no_library_loader(), clock);
  ASSERT_TRUE(running.ok()) << running.error().message;
  auto& context = *running->context;
  const auto sleeping = [&] {
    const auto status = app::bridge_api(context.bridge, "bridge/status", {});
    return status.ok() ? status->at("sleeping").get<bool>() : true;
  };
  EXPECT_FALSE(sleeping());
  clock.advance(std::chrono::hours(6));
  context.activity->tick();
  EXPECT_TRUE(sleeping());
  EXPECT_TRUE(context.activity->touch_activity());
  EXPECT_FALSE(sleeping());
}

// The assistant's tool link of a started app withdraws while the app
// sleeps: its file goes and its port answers no more. Awake, the same text
// is back and the same port answers.
TEST_F(Setup, TheToolLinkWithdrawsWhileAsleep) {
  using platform::test::eventually;
  app::testing::FakeClock clock;
  network::test::ScratchFolder folder;
  auto running = app::setup(folder.path(), app::no_library_loader(), clock);
  ASSERT_TRUE(running.ok()) << running.error().message;
  auto& activity = *running->context->activity;
  const std::string path = folder.file("mirl-local.json");
  const std::string text = network::test::file_text(path);
  const auto endpoint = mirl::local::read_endpoint(path);
  ASSERT_TRUE(endpoint) << endpoint.error().message;
  const auto answers = [&] {
    return network::local_link::answers_ping(*endpoint, network::wire::labels::assistant_tools);
  };
  ASSERT_TRUE(answers());

  clock.advance(std::chrono::hours(6));
  activity.tick();
  ASSERT_TRUE(activity.is_suspended());
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(path); }));
  EXPECT_FALSE(answers());

  EXPECT_TRUE(activity.touch_activity());
  EXPECT_TRUE(eventually([&] { return network::test::file_text(path) == text; }));
  EXPECT_TRUE(eventually(answers));
}

}  // namespace
