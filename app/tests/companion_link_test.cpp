#include "app/companion/companion_link.hpp"

#include <gtest/gtest.h>

#include "app/show_api/show_api.hpp"
#include "app/tests/fakes.hpp"
#include "network/companion/ensure.hpp"
#include "network/tests/companion/environment.hpp"

namespace {

using app::testing::FakeApp;
using core::json::Value;
using namespace network::companion;

std::string refusal(const core::Result<void>& result) { return result ? "(ready)" : result.error().message; }
std::string refusal(const core::Result<Value>& result) { return result ? "(answered)" : result.error().message; }

// Before set-up has published the context every handler says the app is
// still starting; afterwards wake and open stamp the activity (ending a
// sleep) and open brings the window forward when there is one; once the
// context is gone the app is closing.
TEST(CompanionLink, HandlersFollowTheAppsLife) {
  auto slot = std::make_shared<app::CompanionSlot>();
  const auto handlers = app::companion_handlers(slot);
  EXPECT_EQ(refusal(handlers.query(Diagnostics{})), "Zezododa start nog");
  EXPECT_EQ(refusal(handlers.wake()), "Zezododa start nog");
  EXPECT_EQ(refusal(handlers.open()), "Appvenster wordt nog gestart");

  auto fake = std::make_unique<FakeApp>();
  slot->publish(fake->context);
  fake->fall_asleep();
  EXPECT_EQ(refusal(handlers.wake()), "(ready)");
  EXPECT_FALSE(fake->context->activity->is_suspended());
  EXPECT_EQ(refusal(handlers.open()), "(ready)");
  int forward = 0;
  slot->set_window([&forward]() -> core::Result<void> {
    ++forward;
    return core::ok();
  });
  EXPECT_EQ(refusal(handlers.open()), "(ready)");
  EXPECT_EQ(forward, 1);

  EXPECT_EQ(refusal(handlers.query(RecorderMacStatus{})), "Onbekende Zezododa-lezing");
  EXPECT_EQ(refusal(handlers.query(Diagnostics{})), "(answered)");
  EXPECT_EQ(refusal(handlers.query(Support{Value{{"op", "pending"}}})), "Kies eerst je naam");
  // The upload checks the diagnosis before anything else.
  EXPECT_EQ(refusal(handlers.query(DiagnosticUpload{Value::object()})), "Diagnose ongeldig of te groot");

  fake.reset();
  EXPECT_EQ(refusal(handlers.wake()), "App sluit af; open de app opnieuw");
  EXPECT_EQ(refusal(handlers.open()), "App sluit af; open de app opnieuw");
}

// A window that is gone again answers that it is not ready; a wake that
// cannot end the sleep (the record failed while falling asleep) says the
// app is closing.
TEST(CompanionLink, OpenAndWakeCheckWhatTheyReach) {
  auto slot = std::make_shared<app::CompanionSlot>();
  const auto handlers = app::companion_handlers(slot);
  FakeApp fake;
  slot->publish(fake.context);
  slot->set_window([]() -> core::Result<void> { return core::ok(); });
  slot->set_window({});
  EXPECT_EQ(refusal(handlers.open()), "Appvenster nog niet gereed");

  fake.context->activity = std::make_shared<app::AppActivity>(fake.clock, [](bool asleep) {
    if (asleep) throw std::runtime_error("sleep failed");
  });
  fake.clock.advance(std::chrono::hours(6));
  EXPECT_THROW(fake.context->activity->tick(), std::runtime_error);
  EXPECT_EQ(refusal(handlers.wake()), "App sluit af; open de app opnieuw");
}

// companion/ensure checks its body before anything is woken or started,
// and is carried out while the app sleeps.
TEST(CompanionLink, EnsureChecksTheAppChoice) {
  // A test-environment variable, set before the app's threads start: with
  // it nothing is started.
  network::test::ScopedEnvironment environment;
  environment.set("MIXLANE_NATIVE_DATA", ::testing::TempDir());
  FakeApp fake;
  struct Case {
    std::optional<Value> body;
    const char* message;
  };
  const Case cases[] = {
      {std::nullopt, "Ongeldige appkeuze"},
      {Value::object(), "Ongeldige appkeuze"},
      {Value::array({"mixlane"}), "Ongeldige appkeuze"},
      {Value{{"app", "mixlane"}, {"x", 1}}, "Ongeldige appkeuze"},
      {Value{{"name", "mixlane"}}, "Onbekende DIVADI-app"},
      {Value{{"app", "Mixlane"}}, "Onbekende DIVADI-app"},
      {Value{{"app", 2}}, "Onbekende DIVADI-app"},
  };
  for (const auto& c : cases) {
    const auto reply = app::show_api(*fake.context, "companion/ensure", c.body);
    ASSERT_FALSE(reply.ok()) << (c.body ? c.body->dump() : "absent");
    EXPECT_EQ(reply.error().message, c.message);
  }
  // The operation's own message is the reply.
  fake.fall_asleep();
  const auto reply = app::show_api(*fake.context, "companion/ensure", Value{{"app", "mixlane"}});
  forget_failed_starts();
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(
      reply.error().message,
      "DIVADI Mixlane: Testomgeving: gebruik een eigen appstart-fixture; er wordt geen geïnstalleerde app gestart");
}

}  // namespace
