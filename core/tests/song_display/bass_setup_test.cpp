/*
 * Checks the one-line text that tuning_label builds from a song's key and its tuning. Songs are
 * built in memory by song_with, and the whole returned string is compared, so order, separator and
 * trimming are tested together. The tuning comes from the presentation field or, without one, from
 * the import colour.
 */
#include "core/song_display/bass_setup.hpp"

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core::song_display {
namespace {

using testing::repeat;

const std::string dot = " \xc2\xb7 ";

// An empty presentation or import text adds no field at all, so "" stands for a missing record,
// not for an unreadable one.
records::Song song_with(std::string key, std::string presentation, std::string import = {}) {
  records::Song song;
  song.key = std::move(key);
  if (!presentation.empty()) song.source_fields.emplace("divadi.presentation.v1", std::move(presentation));
  if (!import.empty()) song.source_fields.emplace("ui_fields", std::move(import));
  return song;
}

// The line is key and tuning label, either alone, or empty; the label of a
// custom tuning is the song's own.
TEST(BassSetup, KeyAndTuningLabel) {
  const struct {
    // Names the case in the failure message, since several cases share the same expected text.
    const char* what;
    records::Song song;
    std::string expected;
  } cases[] = {
      {"original", song_with("Am", R"({"tuning":"original"})"), "Am" + dot + "Originele stemming"},
      {"half", song_with("E", R"({"tuning":"half"})"), "E" + dot + "\xc2\xbd toon lager"},
      {"dropc", song_with("C", R"({"tuning":"dropc"})"), "C" + dot + "Drop C"},
      {"custom", song_with("G", R"({"tuning":"custom","tuningLabel":"Open G"})"), "G" + dot + "Open G"},
      {"custom without label", song_with("G", R"({"tuning":"custom"})"), "G"},
      {"custom label not a text", song_with("G", R"({"tuning":"custom","tuningLabel":5})"), "G"},
      {"own label only for custom", song_with("E", R"({"tuning":"half","tuningLabel":"Open G"})"),
       "E" + dot + "\xc2\xbd toon lager"},
      {"no tuning", song_with("F#", R"({"tuning":"Half"})"), "F#"},
      {"from import colour", song_with("D", "", R"({"Kleur":["Oranje"]})"), "D" + dot + "\xc2\xbd toon lager"},
      {"no key", song_with("", R"({"tuning":"dropc"})"), "Drop C"},
      {"key of controls and spaces", song_with(" \x01\t\x7f ", R"({"tuning":"dropc"})"), "Drop C"},
      {"key trimmed", song_with("\xc2\xa0 Bb \n", ""), "Bb"},
      {"nothing", song_with("", ""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tuning_label(c.song), c.expected) << c.what;
}

// A long custom label is cut to 48 characters and then trimmed.
TEST(BassSetup, LongLabelCut) {
  // The cut at 48 keeps the 47 x and the space, which trimming then removes.
  const std::string label = repeat("x", 47) + " " + repeat("y", 12);  // 60 characters
  const records::Song song = song_with("A", R"({"tuning":"custom","tuningLabel":")" + label + R"("})");
  // The result has 51 characters, 1 + 3 + 47, so the limit holds for the label alone, not the
  // joined line.
  EXPECT_EQ(tuning_label(song), "A" + dot + repeat("x", 47));
}

}  // namespace
}  // namespace core::song_display
