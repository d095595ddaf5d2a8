#include "app/show_api/show_api.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"

namespace {

using app::testing::FakeApp;
using core::json::Value;

constexpr const char* paused = "App gepauzeerd na zes uur; open de app opnieuw";

// The reply of show_api, read back as a value.
core::Result<Value> call(app::AppContext& context, std::string_view path, const std::optional<Value>& body) {
  return app::testing::parsed(app::show_api(context, path, body));
}

// While the app sleeps only the command's own paths answer; a touch wakes
// it with an epoch one higher, after which the rest answers again.
TEST(ShowApi, ASleepingAppAnswersOnlyItsOwnPaths) {
  FakeApp fake;
  fake.fall_asleep();
  auto& context = *fake.context;
  EXPECT_EQ(*call(context, "activity/status", Value{{"ignored", 1}}), Value({{"sleeping", true}, {"epoch", 1}}));
  EXPECT_EQ(*call(context, "gateway/status", std::nullopt), Value({{"enabled", false}}));
  for (const char* path : {"peer/status", "song/select", "bridge/status", "state"}) {
    auto refused = call(context, path, std::nullopt);
    ASSERT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.error().message, paused);
  }
  EXPECT_EQ(*call(context, "activity/touch", std::nullopt),
            Value({{"sleeping", false}, {"resumed", true}, {"epoch", 2}}));
  EXPECT_TRUE(call(context, "peer/status", std::nullopt).ok());
  EXPECT_EQ(*call(context, "activity/touch", std::nullopt),
            Value({{"sleeping", false}, {"resumed", false}, {"epoch", 2}}));
}

// Without a running bridge, "bridge/status" answers its fallback object and
// every other bridge path fails with the start error, an empty one included.
TEST(ShowApi, BridgePathsWithoutABridge) {
  FakeApp fake;
  auto& context = *fake.context;
  EXPECT_EQ(
      *call(context, "bridge/status", std::nullopt),
      Value({{"ready", false}, {"enabled", false}, {"error", "Webbrug start niet"}, {"devices", Value::array()}}));
  for (const char* start_error : {"Webbrug start niet", ""}) {
    context.bridge.start_error = start_error;
    auto refused = call(context, "bridge/enable", Value{{"on", true}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, start_error);
  }
}

// A running bridge gets the path and the body (absent becomes {}), under
// the command lock.
TEST(ShowApi, BridgePathsReachTheRunningBridge) {
  struct EchoBridge final : app::BridgeGuard {
    core::Result<Value> bridge_status(std::string_view path, const Value& body) override {
      return Value{{"path", std::string(path)}, {"body", body}};
    }
  };
  FakeApp fake;
  fake.context->bridge.running = std::make_shared<EchoBridge>();
  EXPECT_EQ(*call(*fake.context, "bridge/", std::nullopt), Value({{"path", "bridge/"}, {"body", Value::object()}}));
}

}  // namespace
