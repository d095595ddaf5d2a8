#include "core/presets/trigger_plan.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core::presets {
namespace {

using testing::message_of;

const TriggerSettings settings = default_trigger_settings();

Result<void> push_bytes(PlanContext& context, std::size_t count) {
  return push_plan_event(context, "p", Route{Route::AllPorts{}}, std::vector<std::uint8_t>(count, 0xF8), std::nullopt);
}

// The 256th event and the 16,384th byte fit; one more of either is refused.
TEST(PushPlanEvent, BoundsEventsAndBytes) {
  PlanContext events{{}, {}, settings};
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(push_bytes(events, 0).ok());
  EXPECT_EQ(message_of(push_bytes(events, 0)), "Triggerplan is te groot");
  EXPECT_EQ(events.events.size(), 256u);

  PlanContext bytes{{}, {}, settings};
  ASSERT_TRUE(push_bytes(bytes, 16'000).ok());
  ASSERT_TRUE(push_bytes(bytes, 384).ok());
  EXPECT_EQ(message_of(push_bytes(bytes, 1)), "Triggerplan is te groot");
  EXPECT_EQ(bytes.midi_bytes, 16'384u);
}

// Events take the running time; the time may reach one hour but not pass it, whatever the step.
TEST(AdvancePlanTime, StampsEventsAndStopsAtOneHour) {
  PlanContext context{{}, {}, settings};
  ASSERT_TRUE(advance_plan_time(context, 3'599'990).ok());
  ASSERT_TRUE(push_bytes(context, 1).ok());
  EXPECT_EQ(context.events.back().at_ms, 3'599'990u);
  ASSERT_TRUE(advance_plan_time(context, 10).ok());
  EXPECT_EQ(message_of(advance_plan_time(context, 1)), "Triggerplan duurt te lang");
  EXPECT_EQ(message_of(advance_plan_time(context, UINT64_MAX)), "Triggerplan duurt te lang");
  EXPECT_EQ(context.time_ms, 3'600'000u);
}

// Every event member is written; the song select has a null preset, MIDI events a null OSC message.
TEST(PlanToValue, WritesEveryMember) {
  Plan plan{"s-1",
            {PlanEvent{0, std::nullopt, Route{Route::AllPorts{}}, {0xF3, 2}, std::nullopt},
             PlanEvent{40, "p-1", Route{Route::Named{"Mixer"}}, {}, testing::osc_message("Mixer", "/scene")}}};
  EXPECT_EQ(
      json::canonical_text(plan_to_value(plan)),
      R"({"events":[{"at_ms":0,"bytes":[243,2],"osc":null,"preset_id":null,"route":{"kind":"all_ports"}},)"
      R"({"at_ms":40,"bytes":[],"osc":{"address":"/scene","device":"Mixer","value":{"type":"integer","value":1}},)"
      R"("preset_id":"p-1","route":{"kind":"named","port":"Mixer"}}],"mode":"simulation","song_id":"s-1"})");
}

}  // namespace
}  // namespace core::presets
