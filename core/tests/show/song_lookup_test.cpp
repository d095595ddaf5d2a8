#include "core/show/song_lookup.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/library/library_lists.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::song;
using testing::song_id;

std::optional<records::Song> first_listed(const library::Data& document, const std::string& id) {
  const auto songs = library::all_songs(document);
  const auto it = std::find_if(songs.begin(), songs.end(), [&](const records::Song& s) { return s.id == id; });
  return it == songs.end() ? std::nullopt : std::optional(*it);
}

// The lookup finds exactly what the first match in the song list is, for
// plain songs, items in conflict, deleted ones, values that do not read,
// the positional form, and two items whose values carry the same id.
TEST(FindSong, SameAsTheFirstListedSong) {
  testing::LibraryFixture library;
  library.put(song(1, "Alpha"));
  library.put(song(2, "Bravo"));
  library.fork(records::song_item_key(song(2, "Bravo")), records::song_to_value(song(2, "B1")),
               records::song_to_value(song(2, "B2")));
  library.put(song(3, "Charlie"));
  library.put(records::song_item_key(song(3, "Charlie")), std::nullopt);
  library.put("song:" + song_id(4), json::Value{{"id", song_id(4)}, {"title", 4}});
  library.put("song:" + song_id(5), json::Value::array({song_id(5), "Echo"}));
  // Item 7's value carries id 6; the item of id 6 comes later in key order.
  library.put("song:" + song_id(7), records::song_to_value(song(6, "Zeven")));
  library.put("song:" + song_id(8), records::song_to_value(song(6, "Acht")));

  for (int i = 1; i <= 9; ++i) {
    const auto found = show::find_song(library.document, song_id(i));
    EXPECT_EQ(found, first_listed(library.document, song_id(i))) << i;
  }
  ASSERT_TRUE(show::find_song(library.document, song_id(5)));
  EXPECT_EQ(show::find_song(library.document, song_id(5))->title, "Echo");
  ASSERT_TRUE(show::find_song(library.document, song_id(6)));
  EXPECT_EQ(show::find_song(library.document, song_id(6))->title, "Zeven");
  EXPECT_FALSE(show::find_song(library.document, song_id(2)));
  EXPECT_FALSE(show::find_song(library.document, ""));
}

}  // namespace
}  // namespace core
