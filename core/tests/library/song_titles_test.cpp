#include "core/library/song_titles.hpp"

#include <gtest/gtest.h>

#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::LibraryFixture;
using testing::song;

// Only the head values of items in conflict count, matched byte for byte;
// a deletion head or a head without a text title adds no title.
TEST(FindSongByTitle, MatchesTitlesOfConflictedItemsOnly) {
  LibraryFixture f;
  f.put(song(1, "Basis"));
  f.fork(records::song_item_key(song(1, "")), records::song_to_value(song(1, "Links")),
         records::song_to_value(song(1, "Rechts")));
  f.put(song(2, "Basis2"));
  f.fork(records::song_item_key(song(2, "")), std::nullopt, records::song_to_value(song(2, "Naast verwijdering")));
  f.put(song(3, "Basis3"));
  f.fork(records::song_item_key(song(3, "")), json::Value{{"title", 5}}, json::Value("Tekst"));
  f.put(song(4, "Alleen"));
  f.put("set:" + testing::song_id(5), json::Value{{"title", "Set"}});
  f.fork("set:" + testing::song_id(5), json::Value{{"title", "Set A"}}, json::Value{{"title", "Set B"}});

  const struct {
    const char* title;
    bool found;
  } cases[] = {
      {"Links", true},   {"Rechts", true},  {"Naast verwijdering", true},
      {"links", false},  {"Links ", false}, {"Basis", false},  // the common ancestor is no head
      {"Alleen", false},                                       // one head: not in conflict
      {"Tekst", false},  {"5", false},      {"Set A", false},
  };
  for (const auto& c : cases) EXPECT_EQ(library::find_song_by_title(f.document.store, c.title), c.found) << c.title;
}

}  // namespace
}  // namespace core
