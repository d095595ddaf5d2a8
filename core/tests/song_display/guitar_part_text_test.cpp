#include "core/song_display/guitar_part_text.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"
#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::field_of;
using testing::repeat;

const std::string dot = " \xc2\xb7 ";

records::SourceFields guitar(const std::string& text) { return {{"divadi.guitar.v1", text}}; }

// The flat member comes first as written, then each non-empty text in a
// fixed order, the pedal with its prefix; the player form never enters.
TEST(GuitarPartText, FlatForm) {
  const struct {
    const char* what;
    std::string record;
    std::string expected;
  } cases[] = {
      {"all parts", R"({"member":"Bo","instrument":"Strat","tuning":"E","pedal":"Wah","notes":"Capo 2"})",
       "Bo" + dot + "Strat" + dot + "E" + dot + "Drop-pedaal: Wah" + dot + "Capo 2"},
      {"without notes", R"({"member":"Bo","notes":"","pedal":"Wah","tuning":"E","instrument":"Strat"})",
       "Bo" + dot + "Strat" + dot + "E" + dot + "Drop-pedaal: Wah"},
      {"member as written", R"({"member":" Bo ","instrument":"Strat"})", " Bo " + dot + "Strat"},
      {"member alone", R"({"member":"Bo","instrument":1,"tuning":null})", "Bo"},
      {"line feeds removed", R"({"member":"Bo","notes":"a\nb\t"})", "Bo" + dot + "ab"},
      {"players ignored", R"({"players":{"Anna":{"instrument":"x"}},"member":"Bo"})", "Bo"},
  };
  for (const auto& c : cases) EXPECT_EQ(guitar_part_text(guitar(c.record)), c.expected) << c.what;
}

// An intro recording gives its fixed text, even beside players; without a
// record or a named member there is no text.
TEST(GuitarPartText, IntroAndNone) {
  EXPECT_EQ(guitar_part_text(guitar(R"({"intro":true,"players":{"Anna":{}},"member":"Bo"})")),
            "Intro-opname \xc2\xb7 geen live gitaarpartij");
  for (const char* record : {R"({"intro":"true"})", R"({"member":"  \u3000"})", R"({"member":""})",
                             R"({"member":5,"instrument":"Strat"})", R"({"players":{"Anna":{}}})", R"(["Bo"])", "{"})
    EXPECT_EQ(guitar_part_text(guitar(record)), "") << record;
  EXPECT_EQ(guitar_part_text({}), "");
  EXPECT_EQ(guitar_part_text(guitar(R"({"intro":"true","member":"Bo"})")), "Bo");
}

// A long text is cut after 240 characters, counted after control characters
// are removed, and not trimmed.
TEST(GuitarPartText, CutAfter240Characters) {
  const json::Value record = {{"member", "Bo"}, {"notes", "\x01\x02" + repeat("\xc3\xa9", 300)}};
  EXPECT_EQ(guitar_part_text(field_of("divadi.guitar.v1", record)), "Bo" + dot + repeat("\xc3\xa9", 235));
  const json::Value spaced = {{"member", "Bo"}, {"notes", repeat("x", 234) + "  end"}};
  EXPECT_EQ(guitar_part_text(field_of("divadi.guitar.v1", spaced)), "Bo" + dot + repeat("x", 234) + " ");
}

}  // namespace
}  // namespace core::song_display
