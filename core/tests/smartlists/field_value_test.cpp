#include "core/smartlists/field_value.hpp"

#include <gtest/gtest.h>

namespace core::smartlists {
namespace {

FieldValue number(double n) { return {FieldValue::Kind::number, {}, n}; }

// Numbers read as their shortest plain decimal, never with an exponent;
// texts lower-cased; missing values as the empty text.
TEST(FieldText, Forms) {
  EXPECT_EQ(field_text(number(120)), "120");
  EXPECT_EQ(field_text(number(120.5)), "120.5");
  EXPECT_EQ(field_text(number(0.1)), "0.1");
  EXPECT_EQ(field_text(number(1e21)), "1000000000000000000000");
  EXPECT_EQ(field_text(number(0.000001)), "0.000001");
  EXPECT_EQ(field_text(number(-3)), "-3");
  EXPECT_EQ(field_text(number(1714521600)), "1714521600");
  EXPECT_EQ(field_text({FieldValue::Kind::text,
                        "\xc3\x89"
                        "COLE",
                        0}),
            "\xc3\xa9"
            "cole");
  EXPECT_EQ(field_text({}), "");
}

// The prefixed snake-case key wins, then snake case, then camel case; a
// prefixed camel-case key is no spelling of the field.
TEST(SourceFieldValue, LookupOrder) {
  struct Case {
    records::SourceFields fields;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {{{"divadi.midi_song", "1"}, {"midi_song", "2"}, {"midiSong", "3"}}, "1"},
      {{{"midi_song", "2"}, {"midiSong", "3"}}, "2"},
      {{{"midiSong", "3"}}, "3"},
      {{{"divadi.midiSong", "4"}}, std::nullopt},
      {{{"midi_song", ""}, {"midiSong", "3"}}, ""},
  };
  for (const auto& c : cases) {
    const auto found = source_field_value(c.fields, "midiSong", "midi_song");
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.expected);
  }
}

// Values that do not read as finite numbers or as dates are missing.
TEST(FieldValue, UnreadableIsMissing) {
  const PerformanceDates none;
  records::Song song;
  song.source_fields = {{"rating", "nan"}, {"midiProgram", "1e400"}, {"dateUpdated", "gisteren"}};
  for (const std::uint8_t code : {24, 9, 21, 6, 11})
    EXPECT_EQ(field_value(code, song, {none, ""}).kind, FieldValue::Kind::missing) << int(code);
  EXPECT_EQ(field_value(12, song, {none, ""}), number(0));
}

}  // namespace
}  // namespace core::smartlists
