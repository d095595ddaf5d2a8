#include "core/show/song_list.hpp"

#include <gtest/gtest.h>

#include "core/records/setlist.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::song;
using testing::song_id;

std::string set_id(int i) { return "1b4e28ba-2fa1-41d2-883f-" + std::string(11, '0') + std::to_string(i); }

// The kept list counts only where it must equal what a read of the songs
// gives; elsewhere the songs are read, so a set list that is gone stays
// refused even while the kept list is empty.
TEST(NamedSongList, KeptListOnlyForTheActiveSetList) {
  testing::LibraryFixture library;
  library.put(song(1, "b"));
  library.put(song(2, "a"));
  for (const auto& [i, songs] : {std::pair{1, std::vector{song_id(1)}}, std::pair{2, std::vector<std::string>{}}}) {
    records::Setlist setlist;
    setlist.id = set_id(i);
    setlist.name = "Set";
    setlist.songs = songs;
    library.put(std::string(records::setlist_key_prefix) + setlist.id, records::setlist_to_value(setlist));
  }
  const std::vector<std::string> kept{"kept"};
  const struct {
    const char* what;
    std::optional<std::string> active;
    std::optional<std::string> set;
    std::vector<std::string> current;
    std::optional<std::vector<std::string>> expected;
  } cases[] = {
      {"all songs, none active", std::nullopt, std::nullopt, kept, kept},
      {"all songs, a set list active", set_id(1), std::nullopt, kept, std::vector{song_id(2), song_id(1)}},
      {"the active set list", set_id(1), set_id(1), kept, kept},
      {"another set list", set_id(1), set_id(2), kept, std::vector<std::string>{}},
      {"an active empty set list", set_id(2), set_id(2), {}, std::vector<std::string>{}},
      {"an active set list that is gone", set_id(3), set_id(3), {}, std::nullopt},
  };
  for (const auto& c : cases) {
    library.document.active_set = c.active;
    const show::CurrentList current = [&c](std::uint64_t) { return c.current; };
    EXPECT_EQ(show::named_song_list(library.document, c.set, 0, current), c.expected) << c.what;
  }
  library.document.active_set.reset();
  EXPECT_EQ(show::named_song_list(library.document, std::nullopt, 0, {}), (std::vector{song_id(2), song_id(1)}))
      << "without a kept list";
}

}  // namespace
}  // namespace core
