#include "core/show/set_display.hpp"

#include <gtest/gtest.h>

#include "core/records/setlist.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::LibraryFixture;
using testing::song_id;

records::Setlist make_set(std::string id, std::vector<std::string> songs) {
  records::Setlist setlist;
  setlist.id = std::move(id);
  setlist.name = "Set";
  setlist.songs = std::move(songs);
  return setlist;
}

void put_set(LibraryFixture& library, const records::Setlist& setlist) {
  library.put(std::string(records::setlist_key_prefix) + setlist.id, records::setlist_to_value(setlist));
}

// Fixed set lists come back as stored, in id order, even when they name
// songs that are gone; conflicted set lists are not there at all.
TEST(SetDisplay, FixedListsUnchanged) {
  LibraryFixture library;
  const records::Setlist b = make_set("1b4e28ba-2fa1-41d2-883f-0000000000b2", {song_id(7), song_id(7)});
  const records::Setlist a = make_set("1b4e28ba-2fa1-41d2-883f-0000000000a1", {});
  put_set(library, b);
  put_set(library, a);
  put_set(library, make_set("1b4e28ba-2fa1-41d2-883f-0000000000c3", {}));
  library.fork("set:1b4e28ba-2fa1-41d2-883f-0000000000c3", records::setlist_to_value(a), records::setlist_to_value(b));
  const auto shown = show::active_setlist(library.document, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], a);
  EXPECT_EQ(shown[1], b);
}

// A smart list whose definition cannot be used keeps its place with no songs,
// and its message comes from the display form of that one list.
TEST(SetDisplay, BrokenSmartListHasNoSongs) {
  LibraryFixture library;
  records::Setlist smart = make_set("1b4e28ba-2fa1-41d2-883f-0000000000a1", {song_id(1)});
  smart.source_fields.emplace(std::string(smartlists::import_error_field), "Kon niet omzetten");
  put_set(library, smart);
  const auto shown = show::active_setlist(library.document, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].songs.empty());
  EXPECT_EQ(shown[0].name, smart.name);
  const auto display = show::setlist_display(smart, {}, {}, {}, 0);
  ASSERT_FALSE(display.ok());
  EXPECT_EQ(display.error().message, "Kon niet omzetten");
}

}  // namespace
}  // namespace core
