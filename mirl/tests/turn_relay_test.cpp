/*
 * Tests how the events of a conversation turn are passed on to the browser's stream.
 * relay_turn_event checks an event, holds small text deltas and sends them when another event,
 * their size or 150 ms calls for it; flush_wait and flush_held_text cover the time between events.
 * The relay keeps flags for refusal, end and error, and a return of false means that relaying
 * stops. The last test covers error payloads and the rule for a conversation that is gone.
 */
#include "mirl/web/turn_relay.hpp"

#include <gtest/gtest.h>

#include "mirl/tests/fake_stream.hpp"
#include "mirl/web/web_errors.hpp"

namespace {

using core::json::Value;
using mirl::test::SentEvent;
using namespace std::chrono_literals;

class MirlTurnRelay : public ::testing::Test {
 protected:
  mirl::test::FakeStream stream;
  // Declared before relay, so that the clock has its value by the time the relay is built; the
  // first 150 ms count from then.
  std::chrono::steady_clock::time_point now{std::chrono::hours(2)};
  mirl::web::TurnRelay relay{stream, [this] { return now; }};

  bool relay_event(std::string_view name, Value data) {
    return mirl::web::relay_turn_event(relay, name, std::move(data));
  }
};

TEST_F(MirlTurnRelay, StartAndDoneMustKeepTheMemberRoleAndTheAllowedTools) {
  auto call = [](const char* name, Value input = Value::object()) {
    return Value{{"role", "member"},
                 {"tool_calls", Value::array({Value{{"name", name}, {"input", std::move(input)}}})}};
  };
  // Role and tools are checked in start and done alike, and a missing role counts as a wrong one.
  // For reconnect the input decides: the target mixer is refused, recorder passes below.
  const std::pair<std::string, Value> refused[] = {
      {"start", Value{{"role", "admin"}}},
      {"start", Value::object()},
      {"done", call("read_log")},
      {"done", call("read_admin_overview")},
      {"start", call("reconnect", Value{{"target", "mixer"}})},
  };
  for (const auto& [name, data] : refused) {
    // A refusal leaves its flag on the relay, so each case gets a new one.
    mirl::test::FakeStream fresh;
    mirl::web::TurnRelay one(fresh, [this] { return now; });
    EXPECT_FALSE(mirl::web::relay_turn_event(one, name, data)) << data;
    EXPECT_TRUE(one.refused);
    EXPECT_TRUE(fresh.events.empty());
  }
  EXPECT_TRUE(relay_event("done", call("reconnect", Value{{"target", "recorder"}})));
  EXPECT_TRUE(relay.finished);
  EXPECT_FALSE(relay.refused);
}

TEST_F(MirlTurnRelay, SmallDeltasWaitForTheNextEventOrTheirTime) {
  // Ten deltas of 10 characters within 100 ms stay under both limits, so nothing is sent yet.
  for (int i = 0; i < 10; ++i) {
    now += 10ms;
    EXPECT_TRUE(relay_event("text", Value{{"delta", "0123456789"}}));
  }
  EXPECT_TRUE(relay_event("text", Value{{"delta", 7}}));  // adds nothing
  EXPECT_TRUE(stream.events.empty());
  // Another event pushes the held text out ahead of itself, which keeps the order the browser
  // sees.
  EXPECT_TRUE(relay_event("status", Value{{"s", 1}}));
  ASSERT_EQ(stream.events.size(), 2u);
  EXPECT_EQ(stream.events[0].data["delta"].get<std::string>().size(), 100u);
  EXPECT_EQ(stream.events[1], (SentEvent{"status", Value{{"s", 1}}}));

  // 150 ms after the last flush a delta goes out at once; the one of 4,096 characters does so
  // without any time passing.
  now += 150ms;
  EXPECT_TRUE(relay_event("text", Value{{"delta", "late"}}));
  EXPECT_EQ(stream.events.back(), (SentEvent{"text", Value{{"delta", "late"}}}));
  EXPECT_TRUE(relay_event("text", Value{{"delta", std::string(4'096, 'x')}}));
  EXPECT_EQ(stream.events.back().data["delta"].get<std::string>().size(), 4'096u);
}

TEST_F(MirlTurnRelay, HeldTextGoesOutWhenItsTimeIsUpWithoutAnotherEvent) {
  using mirl::web::flush_held_text;
  using mirl::web::flush_wait;
  EXPECT_EQ(flush_wait(relay), std::nullopt);
  // The relay is 40 ms old, so 150 - 40 = 110 ms are left. At 149 ms a flush succeeds but sends
  // nothing; at 150 ms the text goes.
  now += 40ms;
  EXPECT_TRUE(relay_event("text", Value{{"delta", "ab"}}));
  EXPECT_EQ(flush_wait(relay), 110ms);
  now += 109ms;
  EXPECT_TRUE(flush_held_text(relay));
  EXPECT_TRUE(stream.events.empty());
  EXPECT_EQ(flush_wait(relay), 1ms);
  now += 1ms;
  EXPECT_TRUE(flush_held_text(relay));
  EXPECT_EQ(stream.events, (std::vector<SentEvent>{{"text", Value{{"delta", "ab"}}}}));
  EXPECT_EQ(flush_wait(relay), std::nullopt);

  // The next text waits its 150 ms from that flush, and a late one is due at once.
  now += 10ms;
  EXPECT_TRUE(relay_event("text", Value{{"delta", "c"}}));
  EXPECT_EQ(flush_wait(relay), 140ms);
  // Now 510 ms have passed since the flush, and the wait stops at 0 instead of going negative.
  now += 500ms;
  EXPECT_EQ(flush_wait(relay), 0ms);
  stream.browser_closed = true;
  EXPECT_FALSE(flush_held_text(relay));
  EXPECT_EQ(stream.events.size(), 1u);
}

TEST_F(MirlTurnRelay, WhatTheBrowserSeesOfEachEvent) {
  // ping becomes wait, message and tool_calls are swallowed yet return true, and error loses
  // members outside its known set, such as detail.
  EXPECT_TRUE(relay_event("ping", Value::object()));
  EXPECT_TRUE(relay_event("message", Value{{"a", 1}}));
  EXPECT_TRUE(relay_event("tool_calls", Value::array()));
  EXPECT_TRUE(relay_event("notice", Value{{"n", 1}}));
  EXPECT_TRUE(relay_event("error", Value{{"error", "Verlopen"}, {"expired", true}, {"detail", "x"}}));
  EXPECT_EQ(stream.events, (std::vector<SentEvent>{{"wait", Value::object()},
                                                   {"notice", Value{{"n", 1}}},
                                                   {"error", Value{{"error", "Verlopen"}, {"expired", true}}}}));
  EXPECT_TRUE(relay.finished);
  EXPECT_TRUE(relay.error_kind);
}

TEST_F(MirlTurnRelay, AClosedStreamStopsWithoutFlags) {
  stream.browser_closed = true;
  // On an open stream this event would be refused. With the browser gone no flag is set, so the
  // two causes stay distinct.
  EXPECT_FALSE(relay_event("start", Value{{"role", "admin"}}));
  EXPECT_FALSE(relay.refused);
  EXPECT_FALSE(relay.finished);
}

TEST(MirlWebErrors, PayloadsAndGoneConversations) {
  // An error that is no string gives way to the default text, while the other known members keep
  // their values, null and false included.
  EXPECT_EQ(mirl::web::error_event_data(Value{{"error", 5}, {"status", 404}, {"detail", "x"}}),
            (Value{{"error", "Mirl niet bereikbaar"}, {"status", 404}}));
  EXPECT_EQ(mirl::web::error_event_data(Value::array()), (Value{{"error", "Mirl niet bereikbaar"}}));
  EXPECT_EQ(mirl::web::error_event_data(Value{
                {"error", "E"}, {"reason", nullptr}, {"retry", false}, {"outdated", 1}, {"not_configured", true}}),
            (Value{{"error", "E"}, {"reason", nullptr}, {"retry", false}, {"outdated", 1}, {"not_configured", true}}));
  // The type counts too: the integers 404 and 410 and a real true mean gone, 404.0 and the text
  // "true" do not.
  const std::pair<Value, bool> cases[] = {
      {Value{{"status", 404}}, true},   {Value{{"status", 410}}, true},    {Value{{"outdated", true}}, true},
      {Value{{"expired", true}}, true}, {Value{{"status", 404.0}}, false}, {Value{{"expired", "true"}}, false},
      {Value{{"status", 500}}, false},  {Value::array(), false},
  };
  for (const auto& [value, gone] : cases) EXPECT_EQ(mirl::web::is_conversation_gone(value), gone) << value;
}

}  // namespace
