#include "network/gateway/meter.hpp"

#include <gtest/gtest.h>

#include "network/tests/companion/environment.hpp"
#include "network/tests/gateway/fake_state.hpp"

namespace network::gateway {
namespace {

using core::json::Value;

// "abnormal" needs more than 500 MiB in one clock hour, and falls back with
// the first record of a quieter hour.
TEST(GatewayMeter, AbnormalHour) {
  const auto clocks = std::make_shared<test::FakeClocks>();
  clocks->unix_seconds = 86'400 * 20'000 + 3'600 * 5;
  const auto state = test::fake_state(clocks);
  record_transfer(*state, "a", 524'288'000 - 10, 10);
  EXPECT_FALSE(state->meter.abnormal);
  record_transfer(*state, "a", 1, 0);
  EXPECT_TRUE(state->meter.abnormal);
  clocks->unix_seconds += 3'600;
  record_transfer(*state, "a", 1'000, 0);
  EXPECT_FALSE(state->meter.abnormal);
  EXPECT_EQ(state->meter.requests, 3u);
  EXPECT_EQ(state->meter.up, 524'288'000u - 10 + 1 + 1'000);
}

// A new UTC day starts from this record alone; the log keeps the latest 100.
TEST(GatewayMeter, DayRollAndLogCap) {
  const auto clocks = std::make_shared<test::FakeClocks>();
  clocks->unix_seconds = 86'400 * 20'000 - 1;
  const auto state = test::fake_state(clocks);
  for (int i = 0; i < 101; ++i) record_transfer(*state, "dev-" + std::to_string(i), 1, 2);
  EXPECT_EQ(state->meter.log.size(), 100u);
  EXPECT_EQ(state->meter.log.front()["device"], "dev-1");
  EXPECT_EQ(state->meter.requests, 101u);
  clocks->unix_seconds += 1;
  record_transfer(*state, "x", 5, 6);
  EXPECT_EQ(state->meter.day, 20'000u);
  EXPECT_EQ(state->meter.requests, 1u);
  EXPECT_EQ(state->meter.up, 5u);
  EXPECT_EQ(state->meter.down, 6u);
  EXPECT_EQ(state->meter.log,
            (core::json::Array{Value{{"device", "x"}, {"down", 6}, {"time", 86'400 * 20'000}, {"up", 5}}}));
}

// The stored file round-trips; bad types or duplicates give an empty meter.
TEST(GatewayMeter, FileReaderTable) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"{\"requests\":5}", true},
      {"{\"day\":\"1\"}", false},
      {"{\"up\":1,\"up\":2}", false},
      {"{\"down\":-1}", false},
      {"{\"down\":1.5}", false},
      {"{\"log\":{}}", false},
      {"{\"other\":[1],\"log\":[7]}", true},
      {"[3,4,5,6,true,[]]", true},
      {"[3,4]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_meter(c.text).has_value(), c.valid) << c.text;
  EXPECT_EQ(parse_meter("{\"requests\":5}")->day, 0u);
  Meter meter{7, 8, 9, 10, true, {Value(1), Value{{"device", "d"}}}};
  EXPECT_EQ(meter_text(meter),
            "{\"day\":7,\"requests\":8,\"up\":9,\"down\":10,\"abnormal\":true,\"log\":[1,{\"device\":\"d\"}]}");
  const auto back = parse_meter(meter_text(meter));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->log, meter.log);
}

// Every record writes the file; an unwritable folder keeps counting in memory.
TEST(GatewayMeter, WritesEveryRecord) {
  network::test::ScratchFolder folder;
  const auto clocks = std::make_shared<test::FakeClocks>();
  const auto state = test::fake_state(clocks, folder.path());
  record_transfer(*state, "a", 1, 2);
  EXPECT_EQ(parse_meter(network::test::file_text(folder.file("gateway-meter.json")))->requests, 1u);
  state->data_dir = folder.file("gateway-meter.json") + "/inside-a-file";
  record_transfer(*state, "a", 1, 2);
  EXPECT_EQ(state->meter.requests, 2u);
}

}  // namespace
}  // namespace network::gateway
