#include "core/json/piece_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::json {
namespace {

// Written parts and kept texts come out in the order they were given, with
// kept texts at the start, at the end, next to each other or empty.
TEST(PieceText, KeepsTheOrderOfWrittenAndKeptParts) {
  const std::string kept_a = "AA", kept_b = "B";
  struct Case {
    std::vector<std::string> steps;  // "+x" writes x, "a"/"b" refer to a kept text, "0" to an empty one
    std::string text;
    std::size_t pieces;
  };
  const Case cases[] = {
      {{}, "", 0},
      {{"+{", "a", "+}"}, "{AA}", 3},
      {{"a", "+,", "b"}, "AA,B", 3},
      {{"a", "b", "a"}, "AABAA", 3},
      {{"+x", "0", "+y"}, "xy", 1},
      {{"+x", "b", "+y", "+z", "a"}, "xByzAA", 4},
  };
  for (const Case& c : cases) {
    PieceText text;
    for (const std::string& step : c.steps) {
      if (step[0] == '+') text.written() += step.substr(1);
      if (step == "a") text.refer(kept_a);
      if (step == "b") text.refer(kept_b);
      if (step == "0") text.refer({});
    }
    EXPECT_EQ(text.text(), c.text);
    EXPECT_EQ(text.size(), c.text.size());
    EXPECT_EQ(text.views().size(), c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace core::json
