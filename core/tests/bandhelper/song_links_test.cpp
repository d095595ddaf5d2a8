#include "core/bandhelper/song_links.hpp"

#include <gtest/gtest.h>

#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

using testing::message_of;
using testing::source_song;

// Preset lists link only the keys of the preset map, untrimmed; the
// snake_case field wins; an empty list clears the presets.
TEST(LinkSongs, PresetLinksAndSourceMap) {
  std::vector<records::Song> songs = {source_song(1, "s1"), source_song(2, "s2"), source_song(3, "s3"),
                                      testing::song(4, "Zonder"), testing::song(5, "Ook zonder")};
  songs[0].source_fields = {{"midi_presets", "12,13"}};
  songs[1].source_fields = {{"midi_presets", "12, 13"}, {"midiPresets", "13"}};
  songs[2].source_fields = {{"midiPresets", ""}};
  songs[2].presets = {text::derived_id("preset", "13")};
  songs[3].presets = {text::derived_id("preset", "13")};
  const auto sources = link_songs(songs, RowIds{{"13", text::derived_id("preset", "13")}});
  ASSERT_TRUE(sources.ok()) << message_of(sources);
  EXPECT_EQ(*sources, (SongSourceMap{{"s1", songs[0].id}, {"s2", songs[1].id}, {"s3", songs[2].id}}));
  EXPECT_EQ(songs[0].presets, (std::vector<std::string>{text::derived_id("preset", "13")}));
  EXPECT_TRUE(songs[1].presets.empty());
  EXPECT_TRUE(songs[2].presets.empty());
  EXPECT_EQ(songs[3].presets.size(), 1u);
}

// A repeated source id is found before the song check.
TEST(LinkSongs, DuplicateBeforeSongCheck) {
  std::vector<records::Song> songs = {source_song(1, "s"), source_song(2, "s")};
  songs[1].title = "";
  EXPECT_EQ(message_of(link_songs(songs, {})), "Dubbel bronnummer-id");
  songs[1].source_id = "t";
  EXPECT_EQ(message_of(link_songs(songs, {})), "Nummergegevens ongeldig");
}

}  // namespace
}  // namespace core::bandhelper
