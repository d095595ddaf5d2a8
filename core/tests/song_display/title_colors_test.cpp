/*
 * Checks the colour texts worked out for a song's bass title and guitar title from its source
 * fields. Both tests feed small JSON texts through one helper and compare exact strings, where an
 * empty string means no colour. The bass cases also cover the fallback to an imported colour,
 * which the guitar colour does not have.
 */
#include "core/song_display/title_colors.hpp"

#include <gtest/gtest.h>

namespace core::song_display {
namespace {

// Gives a field map whose single entry is the presentation text, stored unparsed, so broken JSON
// can be passed in as well.
records::SourceFields presentation(const std::string& text) { return {{"divadi.presentation.v1", text}}; }

// Four colours are fixed, "none" is none, and everything else follows the
// tuning, which gives blue, orange, pink or nothing.
TEST(TitleColors, BassTitleColour) {
  // Matching is exact: "Purple" over the original tuning gives that tuning's blue, and the tuning
  // "Half" gives nothing where "half" gives orange. An imported "Paars" comes out as pink, the
  // same colour as dropc, and not as the fixed purple.
  const struct {
    const char* what;
    records::SourceFields fields;
    std::string expected;
  } cases[] = {
      {"purple over original", presentation(R"({"tuning":"original","titleColor":"purple"})"), "purple"},
      {"blue over dropc", presentation(R"({"tuning":"dropc","titleColor":"blue"})"), "blue"},
      {"red is not fixed", presentation(R"({"tuning":"half","titleColor":"red"})"), "orange"},
      {"green is not fixed", presentation(R"({"tuning":"original","titleColor":"green"})"), "blue"},
      {"none", presentation(R"({"tuning":"dropc","titleColor":"none"})"), ""},
      {"auto", presentation(R"({"tuning":"dropc","titleColor":"auto"})"), "pink"},
      {"capital is not fixed", presentation(R"({"tuning":"original","titleColor":"Purple"})"), "blue"},
      {"not a text", presentation(R"({"tuning":"half","titleColor":1})"), "orange"},
      {"absent", presentation(R"({"tuning":"original"})"), "blue"},
      {"custom has no colour", presentation(R"({"tuning":"custom","tuningLabel":"Open G"})"), ""},
      {"no tuning", presentation(R"({"tuning":"Half"})"), ""},
      {"import colour", {{"ui_fields", R"({"Kleur":["Paars"]})"}}, "pink"},
      {"unreadable presentation, import colour",
       {{"divadi.presentation.v1", "{"}, {"ui_fields", R"({"Kleur":["blauw"]})"}},
       "blue"},
      {"nothing", {}, ""},
  };
  // A mismatch does not stop the loop, so one run reports each failing row by its label.
  for (const auto& c : cases) EXPECT_EQ(title_color(c.fields), c.expected) << c.what;
}

// The guitar colour is one of seven exact texts or empty; it never follows
// the tuning.
TEST(TitleColors, GuitarTitleColour) {
  // The raw literal stops inside the JSON string, so the colour, closing quote and brace are
  // appended to it: red makes {"guitarTitleColor":"red"}.
  for (const char* colour : {"red", "green", "blue", "pink", "orange", "purple", "yellow"})
    EXPECT_EQ(guitar_title_color(presentation(std::string(R"({"guitarTitleColor":")") + colour + "\"}")), colour);
  // "Red" and "red " show that neither case nor spaces are forgiven, and unreadable JSON gives
  // empty instead of an error.
  for (const char* text : {R"({"guitarTitleColor":"auto","tuning":"original"})", R"({"guitarTitleColor":"none"})",
                           R"({"guitarTitleColor":"Red"})", R"({"guitarTitleColor":"red "})",
                           R"({"guitarTitleColor":true})", R"({"tuning":"half"})", "not json"})
    EXPECT_EQ(guitar_title_color(presentation(text)), "") << text;
  // The same import field gives a blue bass title in the table above, but leaves the guitar title
  // without a colour.
  EXPECT_EQ(guitar_title_color({{"ui_fields", R"({"Kleur":["blauw"]})"}}), "");
}

}  // namespace
}  // namespace core::song_display
