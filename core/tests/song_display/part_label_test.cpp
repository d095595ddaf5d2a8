#include "core/song_display/part_label.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"
#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::parsed;
using testing::repeat;

constexpr std::string_view drop_keys[] = {"instrument", "base_tuning", "target_tuning", "notes"};

// The tuning keys of a drop set-up get their prefix; missing, empty and
// non-text members give no part, and the keys' order is kept.
TEST(PartLabel, LabelParts) {
  const auto record =
      parsed(R"({"instrument":"Les Paul","base_tuning":"E","target_tuning":"D","notes":"","pedal":"x"})");
  EXPECT_EQ(label_parts(record, drop_keys), (std::vector<std::string>{"Les Paul", "Basis: E", "Naar: D"}));
  constexpr std::string_view reversed[] = {"target_tuning", "instrument", "missing", "pedal"};
  EXPECT_EQ(label_parts(record, reversed), (std::vector<std::string>{"Naar: D", "Les Paul", "x"}));
  const auto odd = parsed(R"({"instrument":7,"base_tuning":null,"target_tuning":["D"],"notes":" "})");
  EXPECT_EQ(label_parts(odd, drop_keys), (std::vector<std::string>{" "}));
}

// Label and pedal lose their control characters (line feeds too) and are
// cut to 240 and 100 characters; nothing is trimmed.
TEST(PartLabel, CleanedAndCutNotTrimmed) {
  const json::Value record = {
      {"instrument", " Les\nPaul "}, {"notes", repeat("n", 300)}, {"pedal", "\x01" + repeat("p", 120)}};
  constexpr std::string_view keys[] = {"instrument", "notes"};
  const PartLabel label = player_label(record, keys);
  EXPECT_EQ(label.label, (" LesPaul  \xc2\xb7 " + repeat("n", 240 - 12)));
  EXPECT_EQ(label.pedal, repeat("p", 100));
  EXPECT_EQ(player_label(parsed(R"({"pedal":5})"), keys), PartLabel{});
}

// A part label is written as an object, label before pedal.
TEST(PartLabel, ToValue) {
  EXPECT_EQ(json::canonical_text(part_label_to_value({"Strat", "Wah"})), R"({"label":"Strat","pedal":"Wah"})");
}

}  // namespace
}  // namespace core::song_display
