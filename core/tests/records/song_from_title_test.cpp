#include "core/records/song_from_title.hpp"

#include <gtest/gtest.h>

#include "core/records/song_check.hpp"
#include "core/tests/fake_platform_inputs.hpp"

namespace core {
namespace {

// Written as JSON, a new song has all sixteen members: a fresh version-4 id,
// the title, empty texts, active, no numbers (null), no pre-roll and no source.
TEST(NewSongFromTitle, WrittenAsJson) {
  testing::FakeInputs inputs;
  const records::Song song = records::new_song_from_title("Nieuw lied", inputs);
  const json::Value expected = {
      {"id", "00000000-0000-4000-8000-000000000001"},
      {"title", "Nieuw lied"},
      {"artist", ""},
      {"active", true},
      {"presets", json::Value::array()},
      {"lyrics", ""},
      {"chords", ""},
      {"notes", ""},
      {"key", ""},
      {"bpm", nullptr},
      {"duration_seconds", nullptr},
      {"time_signature", ""},
      {"auto_scroll_pre_roll_seconds", 0},
      {"auto_scroll_duration_seconds", nullptr},
      {"source_id", nullptr},
      {"source_fields", json::Value::object()},
  };
  EXPECT_EQ(records::song_to_value(song), expected);
  EXPECT_TRUE(records::validate_song(song).ok());
}

// Every new song draws an id of its own.
TEST(NewSongFromTitle, FreshIdEachTime) {
  testing::FakeInputs inputs;
  EXPECT_NE(records::new_song_from_title("A", inputs).id, records::new_song_from_title("A", inputs).id);
  EXPECT_EQ(inputs.draws(), 2u);
}

}  // namespace
}  // namespace core
