#include "app/activity/activity.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/activity/ticker.hpp"
#include "app/tests/fakes.hpp"

namespace {

using namespace std::chrono_literals;
using app::AppActivity;
using app::testing::FakeClock;

constexpr const char* expired =
    "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.";

struct Gate {
  FakeClock clock;
  std::vector<bool> changes;
  AppActivity activity{clock, [this](bool asleep) { changes.push_back(asleep); }};
};

// The idle time is the larger of the monotonic and the wall-clock reading;
// 21,600 s of it put the app to sleep, 21,599 s do not. A wall clock behind
// the last use or before 1970 adds nothing.
TEST(ActivityGate, SleepsAfterSixHoursOnEitherClock) {
  struct Case {
    std::chrono::seconds monotonic;
    std::int64_t wall;  // seconds added to the wall clock
    bool asleep;
  };
  const Case cases[] = {
      {21'599s, 21'599, false},     {21'600s, 21'600, true}, {60s, 21'600, true},  // resume from a suspended computer
      {21'600s, 0, true},                                                          // wall clock stopped
      {60s, -100'000, false},                                                      // wall clock set back
      {60s, -1'800'000'000, false},                                                // wall clock now before 1970
  };
  for (const auto& c : cases) {
    Gate gate;
    gate.clock.monotonic += c.monotonic;
    gate.clock.unix_seconds += c.wall;
    gate.activity.tick();
    EXPECT_EQ(gate.activity.is_suspended(), c.asleep) << c.monotonic.count() << " " << c.wall;
    EXPECT_EQ(gate.activity.epoch(), c.asleep ? 1u : 0u);
  }
}

// Falling asleep and waking each raise the epoch once and tell the services
// once; ticks while asleep and touches while awake change nothing.
TEST(ActivityGate, TransitionsRaiseTheEpochOnce) {
  Gate gate;
  EXPECT_FALSE(gate.activity.touch_activity());
  EXPECT_EQ(gate.activity.epoch(), 0u);
  gate.clock.advance(6h);
  gate.activity.tick();
  gate.clock.advance(6h);
  gate.activity.tick();
  EXPECT_EQ(gate.activity.epoch(), 1u);
  EXPECT_TRUE(gate.activity.touch_activity());
  EXPECT_FALSE(gate.activity.touch_activity());
  EXPECT_EQ(gate.activity.epoch(), 2u);
  EXPECT_EQ(gate.changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(gate.activity.is_suspended());
}

// A touch restarts the idle count.
TEST(ActivityGate, ATouchRestartsTheIdleTime) {
  Gate gate;
  gate.clock.advance(5h);
  (void)gate.activity.touch_activity();
  gate.clock.advance(5h);
  gate.activity.tick();
  EXPECT_FALSE(gate.activity.is_suspended());
}

// A command that read its epoch before a sleep is refused, also after the
// wake-up; one that reads the current epoch is admitted.
TEST(ActivityGate, AnOutdatedEpochIsRefused) {
  Gate gate;
  const auto read = gate.activity.epoch();
  gate.clock.advance(6h);
  gate.activity.tick();
  auto asleep = gate.activity.check_activity_epoch(gate.activity.epoch());
  ASSERT_FALSE(asleep.ok());
  EXPECT_EQ(asleep.error().message, expired);  // paused
  (void)gate.activity.touch_activity();
  auto stale = gate.activity.check_activity_epoch(read);
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(stale.error().message, expired);
  EXPECT_TRUE(gate.activity.check_activity_epoch(gate.activity.epoch()).ok());
}

// Falling asleep while a command holds its permit: the paused mark and the
// epoch change at once, the services are told only after the command ended.
TEST(ActivityGate, SleepWaitsForTheRunningCommand) {
  Gate gate;
  std::atomic<bool> told{false};
  AppActivity activity(gate.clock, [&](bool) { told = true; });
  auto permit = activity.check_activity_epoch(0);
  ASSERT_TRUE(permit.ok());
  gate.clock.advance(6h);
  std::thread ticker([&] { activity.tick(); });
  while (activity.epoch() != 1) std::this_thread::yield();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(told.load());
  { auto released = std::move(permit).value(); }
  ticker.join();
  EXPECT_TRUE(told.load());
  EXPECT_TRUE(activity.is_suspended());
}

// A failing sleep/wake callback poisons the gate: every later command is
// asked to re-open the app, the app counts as asleep and touches do nothing.
TEST(ActivityGate, AFailingCallbackPoisonsTheGate) {
  FakeClock clock;
  AppActivity activity(clock, [](bool) { throw std::runtime_error("service stuck"); });
  clock.advance(6h);
  EXPECT_THROW(activity.tick(), std::runtime_error);
  auto check = activity.check_activity_epoch(activity.epoch());
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(check.error().message, "Open de app opnieuw");
  EXPECT_TRUE(activity.is_suspended());
  EXPECT_FALSE(activity.touch_activity());
}

// A command that fails by an exception while it holds its permit poisons
// the command lock for every later command.
TEST(ActivityGate, ACommandFailingUnderItsPermitPoisonsTheCommandLock) {
  Gate gate;
  EXPECT_THROW(
      {
        auto permit = gate.activity.check_activity_epoch(0);
        throw std::runtime_error("command broke");
      },
      std::runtime_error);
  auto check = gate.activity.check_activity_epoch(0);
  ASSERT_FALSE(check.ok());
  EXPECT_EQ(check.error().message, "Open de app opnieuw");
}

// The ticker holds the record only weakly: releasing the record's last
// reference frees it while the ticker runs.
TEST(ActivityTicker, DoesNotKeepTheRecordAlive) {
  FakeClock clock;
  auto activity = std::make_shared<AppActivity>(clock, [](bool) {});
  std::weak_ptr<AppActivity> watch = activity;
  app::ActivityTicker ticker(activity);
  activity.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
