/*
 * Checks which JSON texts read_plan accepts as a plan and what values it takes from them. The
 * first test reads one plan that mixes the object and the array form and compares its fields. The
 * second sends small texts through reads, which keeps only whether the reading succeeded. The
 * helpers paste raw JSON pieces into an otherwise readable plan, so a refusal points at the piece
 * a case replaced.
 */
#include "output/selection/plan_reader.hpp"

#include <gtest/gtest.h>

namespace output::selection {
namespace {

using core::json::Value;

std::string plan_with_event(const std::string& event) {
  return R"({"song_id":"s","mode":"live","events":[)" + event + "]}";
}

const std::string all_ports = R"({"kind":"all_ports"})";

// Each argument is JSON text, not a value, so a case can spell numbers such as 1000.0 or -1
// exactly. `rest` follows the bytes directly and must bring its own leading comma.
std::string event(const std::string& at = "0", const std::string& route = all_ports,
                  const std::string& bytes = "[144,60,100]", const std::string& rest = "") {
  return R"({"at_ms":)" + at + R"(,"route":)" + route + R"(,"bytes":)" + bytes + rest + "}";
}

bool reads(const std::string& text) { return read_plan(Value::parse(text)).ok(); }

// A full plan in both forms.
TEST(ReadPlan, Forms) {
  // Unknown members are passed over in the plan, the event and the route. The second event is an
  // array, read by position: at_ms, preset_id, route, bytes, osc. The third leaves out preset_id
  // and osc and carries the largest 32-bit time.
  const auto plan = read_plan(Value::parse(
      R"({"song_id":"s1","mode":"live","extra":1,"events":[
        {"at_ms":5,"preset_id":"p","route":{"kind":"named","port":"A","x":1},"bytes":[176,7,100],"osc":null,"z":2},
        [10,null,["destination",{"id":"d","name":"Synth","transport":"rtp_midi"}],[],
         {"device":"mixer","address":"/a","value":{"type":"float","value":3}}],
        {"at_ms":4294967295,"route":["all_ports"],"bytes":[255]}]})"));
  ASSERT_TRUE(plan.ok()) << plan.error().describe();
  EXPECT_EQ(plan->song_id, "s1");
  EXPECT_EQ(plan->mode, "live");
  ASSERT_EQ(plan->events.size(), 3u);
  const auto& e0 = plan->events[0];
  EXPECT_EQ(e0.at_ms, 5u);
  EXPECT_EQ(e0.preset_id, "p");
  EXPECT_EQ(e0.route, (core::presets::Route{core::presets::Route::Named{"A"}}));
  EXPECT_EQ(e0.bytes, (std::vector<std::uint8_t>{176, 7, 100}));
  EXPECT_FALSE(e0.osc);
  const auto& e1 = plan->events[1];
  EXPECT_EQ(e1.route, (core::presets::Route{core::presets::Route::ToDestination{{"d", "Synth", "rtp_midi"}}}));
  ASSERT_TRUE(e1.osc);
  // The JSON holds the whole number 3, yet the type "float" makes it 3.0f.
  EXPECT_EQ(e1.osc->value, (core::presets::OscValue{3.0f}));
  EXPECT_TRUE(e1.osc->extra.empty());
  EXPECT_EQ(plan->events[2].at_ms, 4294967295u);
  EXPECT_FALSE(plan->events[2].preset_id);
  // In the array form of a plan the events stand second and the mode last.
  EXPECT_TRUE(reads(R"(["s",[],"m"])"));
  EXPECT_TRUE(reads(R"({"song_id":"","mode":"","events":[]})"));
}

// What the reader lets through and what refuses the whole plan.
TEST(ReadPlan, Rules) {
  // Unknown members refuse the plan inside a destination, an osc message or its value, though the
  // route around a destination may hold them. Numbers go by their spelling: 1000.0 is no time and
  // 3.0 no integer, while 2147483648 is one past the signed 32-bit range. An event array needs all
  // five places, even where an object could omit osc. An osc address without a slash still reads.
  const struct {
    std::string text;
    bool readable;
  } cases[] = {
      {plan_with_event(event("4294967296")), false},
      {plan_with_event(event("-1")), false},
      {plan_with_event(event("1000.5")), false},
      {plan_with_event(event("1000.0")), false},
      {plan_with_event(event("0", all_ports, "[256]")), false},
      {plan_with_event(event("0", all_ports, "[-1]")), false},
      {plan_with_event(event("0", all_ports, "[]")), true},
      {plan_with_event(event("0", all_ports, "\"kA==\"")), false},
      {plan_with_event(event("0", all_ports, "[1]", R"(,"preset_id":null,"osc":null)")), true},
      {plan_with_event(event("0", R"({"kind":"all_ports","port":"A"})")), true},
      {plan_with_event(event("0", R"({"kind":"named"})")), false},
      {plan_with_event(event("0", R"({"port":"A"})")), false},
      {plan_with_event(event("0", R"({"kind":"Named","port":"A"})")), false},
      {plan_with_event(event("0", R"("all_ports")")), false},
      {plan_with_event(event("0", R"([])")), false},
      {plan_with_event(event("0", R"(["all_ports",1])")), false},
      {plan_with_event(
           event("0", R"({"kind":"destination","destination":{"id":"d","name":"n","transport":"t","x":1}})")),
       false},
      {plan_with_event(
           event("0", R"({"kind":"destination","x":1,"destination":{"id":"d","name":"n","transport":"t"}})")),
       true},
      {plan_with_event(event("0", all_ports, "[]", R"(,"osc":{"device":"m","address":"/a","extra":null})")), false},
      {plan_with_event(event("0", all_ports, "[]", R"(,"osc":{"device":"m","address":"a"})")), true},
      {plan_with_event(event("0", all_ports, "[]", R"(,"osc":{"device":"m","address":"/a","q":1})")), false},
      {plan_with_event(event("0", all_ports, "[]",
                             R"(,"osc":{"device":"m","address":"/a","value":{"type":"integer","value":3.0}})")),
       false},
      {plan_with_event(event("0", all_ports, "[]",
                             R"(,"osc":{"device":"m","address":"/a","value":{"type":"integer","value":2147483648}})")),
       false},
      {plan_with_event(
           event("0", all_ports, "[]", R"(,"osc":{"device":"m","address":"/a","value":{"type":"string","value":1}})")),
       false},
      {plan_with_event(event("0", all_ports, "[]",
                             R"(,"osc":{"device":"m","address":"/a","value":{"type":"string","value":"x","y":1}})")),
       false},
      {plan_with_event(R"([0,null,{"kind":"all_ports"},[]])"), false},
      {R"({"song_id":"s","events":[]})", false},
      {R"({"song_id":1,"mode":"m","events":[]})", false},
      {R"(["s",[]])", false},
      {"null", false},
  };
  for (const auto& c : cases) EXPECT_EQ(reads(c.text), c.readable) << c.text;
}

}  // namespace
}  // namespace output::selection
