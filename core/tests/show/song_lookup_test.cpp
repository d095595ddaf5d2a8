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

// Plain songs, items in conflict, deleted ones, values that do not read,
// the positional form, and items whose values carry another item's id: the
// value of item 7 carries id 6, and so does the later item 8; item 9's value
// carries id 10 and does not read, item 10 does.
void put_mixed_songs(testing::LibraryFixture& library) {
  library.put(song(1, "Alpha"));
  library.put(song(2, "Bravo"));
  library.fork(records::song_item_key(song(2, "Bravo")), records::song_to_value(song(2, "B1")),
               records::song_to_value(song(2, "B2")));
  library.put(song(3, "Charlie"));
  library.put(records::song_item_key(song(3, "Charlie")), std::nullopt);
  library.put("song:" + song_id(4), json::Value{{"id", song_id(4)}, {"title", 4}});
  library.put("song:" + song_id(5), json::Value::array({song_id(5), "Echo"}));
  library.put("song:" + song_id(7), records::song_to_value(song(6, "Zeven")));
  library.put("song:" + song_id(8), records::song_to_value(song(6, "Acht")));
  library.put("song:" + song_id(9), json::Value{{"id", song_id(10)}, {"title", 9}});
  library.put(song(10, "Tien"));
}

// The lookup finds exactly what the first match in the song list is.
TEST(FindSong, SameAsTheFirstListedSong) {
  testing::LibraryFixture library;
  put_mixed_songs(library);
  for (int i = 1; i <= 11; ++i) {
    const auto found = show::find_song(library.document, song_id(i));
    EXPECT_EQ(found, first_listed(library.document, song_id(i))) << i;
  }
  ASSERT_TRUE(show::find_song(library.document, song_id(5)));
  EXPECT_EQ(show::find_song(library.document, song_id(5))->title, "Echo");
  ASSERT_TRUE(show::find_song(library.document, song_id(6)));
  EXPECT_EQ(show::find_song(library.document, song_id(6))->title, "Zeven");
  EXPECT_EQ(show::find_song(library.document, song_id(10))->title, "Tien");
  EXPECT_FALSE(show::find_song(library.document, song_id(2)));
  EXPECT_FALSE(show::find_song(library.document, ""));
}

// The index answers as the walk does, and follows every change of the
// store: an edit, a removal that uncovers a later match, a new song, and a
// document whose store is another one.
TEST(SongIndex, AnswersAsTheWalkThroughChanges) {
  testing::LibraryFixture library;
  put_mixed_songs(library);
  show::SongIndex index;
  const auto same_answers = [&](const char* step) {
    for (int i = 0; i <= 11; ++i)
      EXPECT_EQ(index.find(library.document, song_id(i)), show::find_song(library.document, song_id(i)))
          << step << " " << i;
    EXPECT_FALSE(index.find(library.document, "")) << step;
  };
  same_answers("built");
  same_answers("kept");
  library.put(song(1, "Alpha twee"));
  same_answers("edited");
  EXPECT_EQ(index.find(library.document, song_id(1))->title, "Alpha twee");
  library.put("song:" + song_id(7), std::nullopt);
  same_answers("removed");
  EXPECT_EQ(index.find(library.document, song_id(6))->title, "Acht");
  library.put(song(11, "Elf"));
  same_answers("added");

  testing::LibraryFixture other;
  other.put(song(1, "Ander"));
  EXPECT_EQ(index.find(other.document, song_id(1))->title, "Ander");
  EXPECT_FALSE(index.find(other.document, song_id(11)));
}

}  // namespace
}  // namespace core
