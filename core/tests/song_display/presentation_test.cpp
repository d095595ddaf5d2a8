#include "core/song_display/presentation.hpp"

#include <gtest/gtest.h>

#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::parsed;

struct TuningCase {
  const char* what;
  std::optional<std::string> presentation;  // the "divadi.presentation.v1" text
  std::optional<std::string> import;        // the "ui_fields" text
  Tuning expected;
};

Tuning tuning_of(const TuningCase& c) {
  records::SourceFields fields;
  if (c.presentation) fields.emplace("divadi.presentation.v1", *c.presentation);
  if (c.import) fields.emplace("ui_fields", *c.import);
  return song_tuning(fields, song_presentation(fields));
}

// The presentation's own tuning compares exactly; any other value, null and
// numbers included, is no tuning.
TEST(Presentation, OwnTuning) {
  const TuningCase cases[] = {
      {"original", R"({"tuning":"original"})", std::nullopt, Tuning::original},
      {"half", R"({"tuning":"half"})", std::nullopt, Tuning::half},
      {"dropc", R"({"tuning":"dropc"})", std::nullopt, Tuning::drop_c},
      {"custom", R"({"tuning":"custom"})", std::nullopt, Tuning::custom},
      {"capital", R"({"tuning":"Half"})", std::nullopt, Tuning::none},
      {"spaced", R"({"tuning":"half "})", std::nullopt, Tuning::none},
      {"other text", R"({"tuning":"drop-c"})", std::nullopt, Tuning::none},
      {"later duplicate wins", R"({"tuning":"half","tuning":"dropc"})", std::nullopt, Tuning::drop_c},
  };
  for (const auto& c : cases) EXPECT_EQ(tuning_of(c), c.expected) << c.what;
}

// A present `tuning` member decides even when it is no text; only without
// one does the import colour count, and an unreadable record has none.
TEST(Presentation, PresentTuningHidesImportColour) {
  const std::string paars = R"({"Kleur":["paars"]})";
  const TuningCase cases[] = {
      {"number", R"({"tuning":7})", paars, Tuning::none},
      {"null", R"({"tuning":null})", paars, Tuning::none},
      {"empty text", R"({"tuning":""})", paars, Tuning::none},
      {"other members only", R"({"titleColor":"blue","lyricColors":{}})", paars, Tuning::drop_c},
      {"not valid JSON", R"({"tuning":"half")", paars, Tuning::drop_c},
      {"array, not an object", R"(["half"])", paars, Tuning::drop_c},
      {"no record", std::nullopt, paars, Tuning::drop_c},
  };
  for (const auto& c : cases) EXPECT_EQ(tuning_of(c), c.expected) << c.what;
}

// The import colour is lower-cased (full Unicode) but never trimmed, and must
// be the first element of an array.
TEST(Presentation, ImportColour) {
  const TuningCase cases[] = {
      {"blauw", std::nullopt, R"({"Kleur":["blauw"]})", Tuning::original},
      {"capital donkerblauw", std::nullopt, R"({"Kleur":["Donkerblauw"]})", Tuning::original},
      {"upper case", std::nullopt, R"({"Kleur":["ORANJE","paars"]})", Tuning::half},
      {"trailing space", std::nullopt, R"({"Kleur":["blauw "]})", Tuning::none},
      {"text instead of array", std::nullopt, R"({"Kleur":"paars"})", Tuning::none},
      {"empty array", std::nullopt, R"({"Kleur":[]})", Tuning::none},
      {"number first", std::nullopt, R"({"Kleur":[1,"paars"]})", Tuning::none},
      {"unknown colour", std::nullopt, R"({"Kleur":["rood"]})", Tuning::none},
      {"other key", std::nullopt, R"({"kleur":["paars"]})", Tuning::none},
      {"no object", std::nullopt, R"(["paars"])", Tuning::none},
      {"not valid JSON", std::nullopt, R"({"Kleur":["paars"])", Tuning::none},
      {"nothing", std::nullopt, std::nullopt, Tuning::none},
  };
  for (const auto& c : cases) EXPECT_EQ(tuning_of(c), c.expected) << c.what;
}

// Texts are taken as written, other types read as empty, and the front
// end's own members are skipped.
TEST(Presentation, ReadsMembersLeniently) {
  const auto read = presentation_from_value(
      parsed(R"({"tuning":"custom","tuningLabel":" Open G ","titleColor":"auto","guitarTitleColor":"red",)"
             R"("lyricColors":{"a":"b"},"lyricColorsFor":"x"})"));
  EXPECT_EQ(read, (Presentation{Tuning::custom, " Open G ", "auto", "red"}));
  const auto wrong_types =
      presentation_from_value(parsed(R"({"tuningLabel":1,"titleColor":null,"guitarTitleColor":["red"]})"));
  EXPECT_EQ(wrong_types, Presentation{});
  EXPECT_EQ(presentation_from_value(parsed(R"(["custom","label","blue","red"])")), Presentation{});
}

}  // namespace
}  // namespace core::song_display
