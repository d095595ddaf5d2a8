/*
 * Tests validate_song, one rule at a time. Each table goes to expect_cases, which takes a fresh
 * song from valid_song, applies the change of the case and compares the outcome. As the starting
 * song passes, a refusal comes from the changed field. Every refusal must carry the same message,
 * so only `what` tells which case went wrong.
 */
#include "core/records/song_check.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"

namespace core {
namespace {

using testing::e_acute;
using testing::guitar;
using testing::repeat;

// Must itself pass the check, or the cases that expect success would all fail and those that
// expect refusal would prove nothing.
records::Song valid_song() {
  records::Song s;
  s.id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  s.title = "Intro";
  return s;
}

// Pads the decimal number with zeros to 32 characters, the UUID form without hyphens: 12 becomes
// thirty zeros and "12". Decimal digits are valid hex, and a 64-bit number has at most 20 digits,
// so the subtraction cannot go below zero.
std::string preset_id(std::size_t i) {
  std::string hex = std::to_string(i);
  return std::string(32 - hex.size(), '0') + hex;
}

// Counts up from 0, so the ids are all different and only their number can break a rule.
std::vector<std::string> preset_ids(std::size_t n) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back(preset_id(i));
  return ids;
}

// `change` receives a song that is already valid and should alter only what the case is about.
struct Case {
  const char* what;
  std::function<void(records::Song&)> change;
  bool valid;
};

// Goes on after a failed case, so one run reports them all.
void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    records::Song s = valid_song();
    c.change(s);
    const auto checked = records::validate_song(s);
    EXPECT_EQ(checked.ok(), c.valid) << c.what;
    // Guarded by the result and not by c.valid: a case that should pass but does not still has its
    // message compared, and error() is not read from a song that passed.
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().message, "Nummergegevens ongeldig") << c.what;
    }
  }
}

// A song of only an id and a title passes.
TEST(SongCheck, MinimalSongPasses) { EXPECT_TRUE(records::validate_song(valid_song()).ok()); }

// Ids in the four UUID forms pass; anything else fails.
TEST(SongCheck, Id) {
  // The forms are plain digits, hyphenated (the starting song), braced and with the urn prefix;
  // letters may be in either case.
  expect_cases({
      {"32 digits", [](records::Song& s) { s.id = "6F9619FF8B86D011B42D00C04FC964FF"; }, true},
      {"braced", [](records::Song& s) { s.id = "{6f9619ff-8b86-d011-b42d-00c04fc964ff}"; }, true},
      {"urn", [](records::Song& s) { s.id = "URN:UUID:6f9619ff-8b86-d011-b42d-00c04fc964ff"; }, true},
      {"empty", [](records::Song& s) { s.id = ""; }, false},
      {"word", [](records::Song& s) { s.id = "intro"; }, false},
  });
}

// Titles and artists count characters, not bytes, and allow no control
// character; the long texts count bytes and allow tab and line breaks only.
TEST(SongCheck, TextLimits) {
  // Multi-byte characters tell the two ways of counting apart. 8000 four-byte characters are
  // exactly 32000 bytes and pass as lyrics, while 16001 two-byte ones are 32002 bytes and fail.
  // For chords, 15999 letters and one two-byte character make 16000 characters but 16001 bytes.
  // The bad UTF-8 title ends in the first byte of a two-byte character, and the notes with a NUL
  // give their length, as the text would otherwise stop at it.
  expect_cases({
      {"title 80", [](records::Song& s) { s.title = repeat("a", 80); }, true},
      {"title 81", [](records::Song& s) { s.title = repeat("a", 81); }, false},
      {"title 80 two-byte", [](records::Song& s) { s.title = repeat(e_acute, 80); }, true},
      {"title 81 two-byte", [](records::Song& s) { s.title = repeat(e_acute, 81); }, false},
      {"title 80 four-byte", [](records::Song& s) { s.title = repeat(guitar, 80); }, true},
      {"title empty", [](records::Song& s) { s.title = ""; }, false},
      {"title tab", [](records::Song& s) { s.title = "a\tb"; }, false},
      {"title U+0085", [](records::Song& s) { s.title = "a\xc2\x85"; }, false},
      {"title bad UTF-8", [](records::Song& s) { s.title = "a\xc3"; }, false},
      {"artist 120", [](records::Song& s) { s.artist = repeat(e_acute, 120); }, true},
      {"artist 121", [](records::Song& s) { s.artist = repeat("a", 121); }, false},
      {"artist line feed", [](records::Song& s) { s.artist = "a\nb"; }, false},
      {"lyrics breaks", [](records::Song& s) { s.lyrics = "la\tla\r\nla\n"; }, true},
      {"lyrics U+000C", [](records::Song& s) { s.lyrics = "la\x0cla"; }, false},
      {"lyrics U+0085", [](records::Song& s) { s.lyrics = "la\xc2\x85la"; }, false},
      {"lyrics U+007F", [](records::Song& s) { s.lyrics = "la\x7f"; }, false},
      {"lyrics 32000 bytes", [](records::Song& s) { s.lyrics = repeat("a", 32000); }, true},
      {"lyrics 32001 bytes", [](records::Song& s) { s.lyrics = repeat("a", 32001); }, false},
      {"lyrics 32000 bytes of 8000 chars", [](records::Song& s) { s.lyrics = repeat(guitar, 8000); }, true},
      {"lyrics 32002 bytes of 16001 chars", [](records::Song& s) { s.lyrics = repeat(e_acute, 16001); }, false},
      {"chords 16000 bytes", [](records::Song& s) { s.chords = repeat("a", 16000); }, true},
      {"chords 16001 bytes", [](records::Song& s) { s.chords = repeat("a", 15999) + std::string(e_acute); }, false},
      {"chords form feed", [](records::Song& s) { s.chords = "C\x0c"; }, false},
      {"notes 8000 bytes", [](records::Song& s) { s.notes = repeat(e_acute, 4000); }, true},
      {"notes 8001 bytes", [](records::Song& s) { s.notes = repeat("a", 8001); }, false},
      {"notes NUL", [](records::Song& s) { s.notes = std::string("a\0b", 3); }, false},
      {"key 24", [](records::Song& s) { s.key = repeat(e_acute, 24); }, true},
      {"key 25", [](records::Song& s) { s.key = repeat("a", 25); }, false},
      {"key tab", [](records::Song& s) { s.key = "C\t"; }, false},
      {"time signature 24", [](records::Song& s) { s.time_signature = repeat("4", 24); }, true},
      {"time signature 25", [](records::Song& s) { s.time_signature = repeat("4", 25); }, false},
  });
}

// Each number at both ends of its range.
TEST(SongCheck, NumberRanges) {
  // Zero is not treated alike: a duration of 0 passes, but bpm and the scroll duration start at 1.
  // Leaving those out is still allowed, as the minimal song shows.
  expect_cases({
      {"bpm 0", [](records::Song& s) { s.bpm = 0; }, false},
      {"bpm 1", [](records::Song& s) { s.bpm = 1; }, true},
      {"bpm 400", [](records::Song& s) { s.bpm = 400; }, true},
      {"bpm 401", [](records::Song& s) { s.bpm = 401; }, false},
      {"duration 0", [](records::Song& s) { s.duration_seconds = 0; }, true},
      {"duration 10800", [](records::Song& s) { s.duration_seconds = 10800; }, true},
      {"duration 10801", [](records::Song& s) { s.duration_seconds = 10801; }, false},
      {"pre-roll 600", [](records::Song& s) { s.auto_scroll_pre_roll_seconds = 600; }, true},
      {"pre-roll 601", [](records::Song& s) { s.auto_scroll_pre_roll_seconds = 601; }, false},
      {"scroll 0", [](records::Song& s) { s.auto_scroll_duration_seconds = 0; }, false},
      {"scroll 1", [](records::Song& s) { s.auto_scroll_duration_seconds = 1; }, true},
      {"scroll 10800", [](records::Song& s) { s.auto_scroll_duration_seconds = 10800; }, true},
      {"scroll 10801", [](records::Song& s) { s.auto_scroll_duration_seconds = 10801; }, false},
  });
}

// Up to 64 distinct UUID texts as preset ids; the source pair rule applies.
TEST(SongCheck, PresetsAndSourcePair) {
  // Ids are compared as texts, not as UUIDs, so a plain and a braced spelling of one UUID count as
  // two presets.
  expect_cases({
      {"64 presets", [](records::Song& s) { s.presets = preset_ids(64); }, true},
      {"65 presets", [](records::Song& s) { s.presets = preset_ids(65); }, false},
      {"same id twice",
       [](records::Song& s) {
         s.presets = {preset_id(1), preset_id(1)};
       },
       false},
      {"a repeat apart",
       [](records::Song& s) {
         // The two equal ids are first and last with others between them, so comparing neighbours
         // only would not find the repeat.
         s.presets = {preset_id(2), preset_id(1), preset_id(3), preset_id(2)};
       },
       false},
      {"no presets", [](records::Song& s) { s.presets = {}; }, true},
      {"the same UUID braced",
       [](records::Song& s) {
         s.presets = {"6f9619ff-8b86-d011-b42d-00c04fc964ff", "{6f9619ff-8b86-d011-b42d-00c04fc964ff}"};
       },
       true},
      {"braced id", [](records::Song& s) { s.presets = {"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"}; }, true},
      {"no UUID", [](records::Song& s) { s.presets = {"preset-1"}; }, false},
      {"source id", [](records::Song& s) { s.source_id = "bh:12"; }, true},
      {"empty source id", [](records::Song& s) { s.source_id = ""; }, false},
      {"source field with tab",
       [](records::Song& s) {
         // The tab is in the field's name; its value is fine.
         s.source_fields = {{"a\tb", "x"}};
       },
       false},
  });
}

}  // namespace
}  // namespace core
