/*
 * Tests validate_set_breaks, which takes the breaks and the number of songs and returns true when
 * a break is wrong. The first test takes a valid break from pause_at and changes one field per
 * case, so a failure points at one rule. The second leaves the breaks as pause_at makes them and
 * varies the list and the number of songs.
 */
#include "core/records/set_break_check.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core {
namespace {

using testing::e_acute;
using testing::repeat;

// Everything but the position is valid, so whether this break passes depends on index and the
// number of songs alone.
records::SetBreak pause_at(std::uint64_t index) {
  return records::SetBreak{index, "pause", "Pauze", 900, false, std::nullopt, {}};
}

// True means a break breaks a rule: each rule at its limit, for a list of
// three songs.
TEST(SetBreakCheck, RulesAtTheirLimits) {
  // A position counts the songs before the break, so three songs allow 0 to 3, where 3 is after
  // the last song. The name of 80 two-byte characters passes, which shows that its limit counts
  // characters.
  const struct {
    const char* what;
    std::function<void(records::SetBreak&)> change;
    bool broken;
  } cases[] = {
      {"at the first song", [](records::SetBreak& b) { b.before_index = 0; }, false},
      {"after the last song", [](records::SetBreak& b) { b.before_index = 3; }, false},
      {"past the end", [](records::SetBreak& b) { b.before_index = 4; }, true},
      {"set", [](records::SetBreak& b) { b.kind = "set"; }, false},
      {"Pause", [](records::SetBreak& b) { b.kind = "Pause"; }, true},
      {"set with a space", [](records::SetBreak& b) { b.kind = "set "; }, true},
      {"empty kind", [](records::SetBreak& b) { b.kind = ""; }, true},
      {"name 80", [](records::SetBreak& b) { b.name = repeat(e_acute, 80); }, false},
      {"name 81", [](records::SetBreak& b) { b.name = repeat("a", 81); }, true},
      {"empty name", [](records::SetBreak& b) { b.name = ""; }, true},
      {"name with line feed", [](records::SetBreak& b) { b.name = "a\nb"; }, true},
      {"10800 seconds", [](records::SetBreak& b) { b.duration_seconds = 10800; }, false},
      {"10801 seconds", [](records::SetBreak& b) { b.duration_seconds = 10801; }, true},
      {"source id", [](records::SetBreak& b) { b.source_id = "bh-7"; }, false},
      {"bad source id", [](records::SetBreak& b) { b.source_id = "bh 7"; }, true},
      {"bad source field",
       [](records::SetBreak& b) {
         // One source field with an empty name; its value is fine.
         b.source_fields = {{"", "x"}};
       },
       true},
  };
  for (const auto& c : cases) {
    // A fresh break for each case, so that no change carries over to the next. Position 1 is valid
    // among three songs.
    records::SetBreak b = pause_at(1);
    c.change(b);
    const std::vector<records::SetBreak> breaks = {b};
    EXPECT_EQ(records::validate_set_breaks(breaks, 3), c.broken) << c.what;
  }
}

// Every break is tested, in any order and several at one place; an empty set
// list takes breaks at position 0 only.
TEST(SetBreakCheck, WholeList) {
  EXPECT_FALSE(records::validate_set_breaks({}, 0));
  EXPECT_FALSE(records::validate_set_breaks(std::vector<records::SetBreak>{pause_at(2), pause_at(0), pause_at(2)}, 2));
  // The wrong break comes second: position 3 in a list of two songs. A check that looked at the
  // first break only would miss it.
  EXPECT_TRUE(records::validate_set_breaks(std::vector<records::SetBreak>{pause_at(0), pause_at(3)}, 2));
  EXPECT_FALSE(records::validate_set_breaks(std::vector<records::SetBreak>{pause_at(0)}, 0));
  EXPECT_TRUE(records::validate_set_breaks(std::vector<records::SetBreak>{pause_at(1)}, 0));
}

}  // namespace
}  // namespace core
