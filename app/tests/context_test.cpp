#include "app/context.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"

namespace {

using app::testing::Events;

// The last release lets go of the members in declaration order: library,
// peer service, cloud worker, output, bridge, activity record.
TEST(AppContext, ReleasesMembersInDeclarationOrder) {
  struct RecordedBridge final : app::BridgeGuard {
    explicit RecordedBridge(std::shared_ptr<Events> events) : events(std::move(events)) {}
    ~RecordedBridge() override { events->push_back("bridge released"); }
    core::Result<core::json::Value> bridge_status(std::string_view, const core::json::Value&) override {
      return core::json::Value();
    }
    std::shared_ptr<Events> events;
  };
  auto events = std::make_shared<Events>();
  app::testing::FakeClock clock;
  {
    auto context = std::make_shared<app::AppContext>();
    context->library = std::make_shared<app::LibraryState>(std::make_unique<app::testing::FakeLibrary>(events));
    context->peer = std::make_shared<app::testing::FakePeer>(events);
    context->cloud = std::make_shared<app::testing::FakeCloud>(events);
    context->output = std::make_shared<app::testing::FakeOutput>(events);
    context->bridge.running = std::make_shared<RecordedBridge>(events);
    // The activity record is released last; its callback's capture tells when.
    struct Mark {
      explicit Mark(std::shared_ptr<Events> events) : events(std::move(events)) {}
      ~Mark() { events->push_back("activity released"); }
      std::shared_ptr<Events> events;
    };
    context->activity = std::make_shared<app::AppActivity>(clock, [mark = std::make_shared<Mark>(events)](bool) {});
  }
  EXPECT_EQ(*events, (Events{"library released", "peer released", "cloud released", "output released",
                             "bridge released", "activity released"}));
}

// A bridge still held elsewhere is not closed when the context goes.
TEST(AppContext, ABridgeHeldElsewhereOutlivesTheContext) {
  struct Bridge final : app::BridgeGuard {
    core::Result<core::json::Value> bridge_status(std::string_view, const core::json::Value&) override {
      return core::json::Value();
    }
  };
  auto bridge = std::make_shared<Bridge>();
  {
    app::AppContext context;
    context.bridge.running = bridge;
  }
  EXPECT_EQ(bridge.use_count(), 1);
}

}  // namespace
