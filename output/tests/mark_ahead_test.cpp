#include "output/sending/mark_ahead.hpp"

#include <gtest/gtest.h>

#include "output/tests/journal_fixture.hpp"

namespace output {
namespace {

using namespace std::chrono_literals;
using journal::testing::packet;

std::vector<journal::Packet> plan(std::initializer_list<std::uint32_t> at_ms) {
  std::vector<journal::Packet> out;
  for (const auto at : at_ms) out.push_back(packet(at));
  return out;
}

// What one save marks: the packets due close behind each other, those due
// before the save ends, and never a packet beyond a gap a save fits into.
TEST(MarkAhead, MarkEnd) {
  struct Case {
    std::string name;
    std::vector<std::uint32_t> at_ms;
    std::size_t first;
    std::chrono::milliseconds elapsed, lead;
    std::size_t end;
  };
  const Case cases[] = {
      {"a step alone before the first save", {0, 0, 10}, 0, 0ms, 0ms, 2},
      {"gaps within the lead join", {0, 5, 10, 20, 40}, 0, 0ms, 10ms, 4},
      {"a gap one past the lead parts", {0, 11}, 0, 0ms, 10ms, 1},
      {"the last packet", {0, 5}, 1, 0ms, 10ms, 2},
      {"from the middle", {0, 100, 105, 300}, 1, 90ms, 10ms, 3},
      {"due before the save ends", {0, 30, 70}, 0, 50ms, 10ms, 2},
      {"late: all that is due", {0, 30, 70, 200}, 0, 65ms, 10ms, 3},
  };
  for (const auto& c : cases) {
    std::vector<journal::Packet> packets;
    for (const auto at : c.at_ms) packets.push_back(packet(at));
    EXPECT_EQ(mark_end(packets, c.first, c.elapsed, c.lead), c.end) << c.name;
  }
}

TEST(MarkAhead, StepEnd) {
  const auto packets = plan({0, 0, 5, 5, 5, 10});
  EXPECT_EQ(step_end(packets, 0), 2u);
  EXPECT_EQ(step_end(packets, 3), 5u);
  EXPECT_EQ(step_end(packets, 5), 6u);
}

// The lead follows the slowest of the recent saves and forgets a slow one
// once eight faster ones came after it.
TEST(MarkAhead, SaveTimesLead) {
  SaveTimes times;
  EXPECT_EQ(times.lead(), 0ms);
  times.record(30ms);
  times.record(2ms);
  EXPECT_EQ(times.lead(), 60ms);
  for (int i = 0; i < 7; ++i) times.record(3ms);
  EXPECT_EQ(times.lead(), 6ms);
}

}  // namespace
}  // namespace output
