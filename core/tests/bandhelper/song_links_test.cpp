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

// Whichever comes first in request order ends the walk: a song that fails its
// check or one whose source id an earlier song has, however far apart the two
// are; songs without a source id are never repeats.
TEST(LinkSongs, FirstFaultInRequestOrder) {
  struct Entry {
    const char* source;  // null: no source id
    bool valid;
  };
  const struct {
    std::vector<Entry> songs;
    const char* message;
  } cases[] = {
      {{{"s", true}, {"t", true}, {"u", false}, {"s", true}}, "Nummergegevens ongeldig"},
      {{{"s", true}, {"t", true}, {"s", true}, {"u", false}}, "Dubbel bronnummer-id"},
      {{{"b", true}, {"a", true}, {"c", true}, {"a", true}, {"b", true}}, "Dubbel bronnummer-id"},
      {{{"b", true}, {"a", false}, {"c", true}, {"b", true}}, "Nummergegevens ongeldig"},
      {{{nullptr, true}, {nullptr, true}, {"a", true}}, ""},
      {{{"a", true}, {"a_", true}, {"-a", true}, {"A", true}}, ""},
  };
  for (const auto& c : cases) {
    std::vector<records::Song> songs;
    for (const Entry& entry : c.songs) {
      const int i = static_cast<int>(songs.size()) + 1;
      songs.push_back(entry.source != nullptr ? source_song(i, entry.source) : testing::song(i, "Zonder"));
      if (!entry.valid) songs.back().title = "";
    }
    EXPECT_EQ(message_of(link_songs(songs, {})), c.message) << songs.size() << " songs";
  }
}

// The source map holds the songs that have a source id, in request order.
TEST(LinkSongs, SourceMapInRequestOrder) {
  std::vector<records::Song> songs = {source_song(1, "b"), source_song(2, "_b"), testing::song(3, "Zonder"),
                                      source_song(4, "-a"), source_song(5, "a")};
  const auto sources = link_songs(songs, {});
  ASSERT_TRUE(sources.ok()) << message_of(sources);
  EXPECT_EQ(*sources,
            (SongSourceMap{{"b", songs[0].id}, {"_b", songs[1].id}, {"-a", songs[3].id}, {"a", songs[4].id}}));
}

}  // namespace
}  // namespace core::bandhelper
