#include "core/show/current_song.hpp"

#include <gtest/gtest.h>

#include "core/records/setlist.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::LibraryFixture;
using testing::song;
using testing::song_id;

std::string set_id(int i) { return "1b4e28ba-2fa1-41d2-883f-" + std::string(11, '0') + std::to_string(i); }

void put_set(LibraryFixture& library, int i, std::vector<std::string> songs) {
  records::Setlist setlist;
  setlist.id = set_id(i);
  setlist.name = "Set " + std::to_string(i);
  setlist.songs = std::move(songs);
  library.put(std::string(records::setlist_key_prefix) + setlist.id, records::setlist_to_value(setlist));
}

// Without a set list the show steps through every song by lower-cased title,
// equal titles by id; a conflicted song is not in the list.
TEST(CurrentSongPosition, WholeLibraryByTitle) {
  LibraryFixture library;
  library.put(song(3, "ABD"));
  library.put(song(1, "abc"));
  library.put(song(4, "Zee"));
  library.put(song(2, "zee"));
  library.put(song(5, "ab"));
  library.put(song(6, "A"));
  library.fork("song:" + song_id(6), records::song_to_value(song(6, "A")), records::song_to_value(song(6, "B")));
  EXPECT_EQ(show::current_song_position(library.document, 0),
            (std::vector{song_id(5), song_id(1), song_id(3), song_id(2), song_id(4)}));
}

// With an active set list its songs count, repeats and missing songs
// included; an active set list that is not there gives an empty list.
TEST(CurrentSongPosition, ActiveSet) {
  LibraryFixture library;
  library.put(song(1, "a"));
  put_set(library, 1, {song_id(1), song_id(9), song_id(1)});
  library.document.active_set = set_id(1);
  EXPECT_EQ(show::current_song_position(library.document, 0), (std::vector{song_id(1), song_id(9), song_id(1)}));
  library.document.active_set = set_id(2);
  EXPECT_TRUE(show::current_song_position(library.document, 0).empty());
}

// The stored index decides between occurrences; an index past the end counts
// only while no song is current.
TEST(CurrentSongIndex, Rules) {
  const std::vector<std::string> list{"a", "b", "a", "c", "d"};
  struct Case {
    std::optional<std::string> current;
    std::optional<std::uint64_t> index;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"a", 2, 2},                        // the second occurrence
      {"a", std::nullopt, 0},             // the first without an index
      {"a", 1, 0},                        // an index naming another song falls back
      {std::nullopt, 7, 7},               // past the end, no current song
      {"b", 7, 1},                        // past the end with a current song
      {std::nullopt, 1, std::nullopt},    // inside the list without a current song
      {"x", std::nullopt, std::nullopt},  // not in the list
  };
  for (const Case& c : cases) {
    library::Data document = library::first_start_document("pc-1");
    document.current = c.current;
    document.current_index = c.index;
    EXPECT_EQ(show::current_song_index(document, list), c.expected)
        << c.current.value_or("-") << " " << c.index.value_or(99);
  }
  library::Data document = library::first_start_document("pc-1");
  document.current = "a";
  EXPECT_EQ(show::current_song_index(document, {}), std::nullopt);
}

}  // namespace
}  // namespace core
