#include "core/library/library_lists.hpp"

#include <gtest/gtest.h>

#include "core/agenda/event_json.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core {
namespace {

using testing::LibraryFixture;
using testing::song;
using testing::song_id;

std::vector<std::string> titles(const std::vector<records::Song>& songs) {
  std::vector<std::string> out;
  for (const auto& s : songs) out.push_back(s.title);
  return out;
}

records::Setlist setlist(int i, std::string name) {
  records::Setlist s;
  s.id = song_id(i);
  s.name = std::move(name);
  return s;
}

std::string setlist_key(const records::Setlist& s) { return std::string(records::setlist_key_prefix) + s.id; }

// Only items with one head that is no deletion and reads as a song are
// listed, in key order; other kinds of items are not songs.
TEST(AllSongs, ListsSingleReadableHeadsInKeyOrder) {
  LibraryFixture f;
  f.put(song(2, "Tweede"));
  f.put(song(1, "Eerste"));
  f.put(song(3, "Conflict"));
  f.fork(records::song_item_key(song(3, "")), records::song_to_value(song(3, "Links")),
         records::song_to_value(song(3, "Rechts")));
  f.put(song(4, "Weg"));
  f.put(records::song_item_key(song(4, "")), std::nullopt);
  f.put("song:" + song_id(5), json::Value{{"id", song_id(5)}});                // no title
  f.put("song:" + song_id(6), json::Value{{"id", song_id(6)}, {"title", 7}});  // wrong type
  f.put("song:" + song_id(7), json::Value::array({song_id(7), ""}));           // reads; the list is not checked
  f.put(setlist_key(setlist(8, "Geen nummer")), records::setlist_to_value(setlist(8, "Geen nummer")));
  f.put("songs:" + song_id(9), records::song_to_value(song(9, "Ander soort")));

  EXPECT_EQ(titles(library::all_songs(f.document)), (std::vector<std::string>{"Eerste", "Tweede", ""}));
}

// A deleted song that comes back is listed again with its new value.
TEST(AllSongs, RestoredAfterDeletion) {
  LibraryFixture f;
  f.put(song(1, "Eerst"));
  f.put(records::song_item_key(song(1, "")), std::nullopt);
  f.put(song(1, "Terug"));
  EXPECT_EQ(titles(library::all_songs(f.document)), std::vector<std::string>{"Terug"});
}

// Set lists follow the same rule; song items are not set lists.
TEST(AllSetlists, ListsSingleReadableHeadsInKeyOrder) {
  LibraryFixture f;
  f.put(setlist_key(setlist(2, "Zomer")), records::setlist_to_value(setlist(2, "Zomer")));
  f.put(setlist_key(setlist(1, "Winter")), records::setlist_to_value(setlist(1, "Winter")));
  f.put(setlist_key(setlist(3, "Conflict")), records::setlist_to_value(setlist(3, "Conflict")));
  f.fork(setlist_key(setlist(3, "")), records::setlist_to_value(setlist(3, "A")),
         records::setlist_to_value(setlist(3, "B")));
  f.put(setlist_key(setlist(4, "Weg")), records::setlist_to_value(setlist(4, "Weg")));
  f.put(setlist_key(setlist(4, "")), std::nullopt);
  f.put(setlist_key(setlist(5, "")), json::Value{{"id", song_id(5)}, {"name", "Zonder nummers"}});
  f.put(song(6, "Nummer"));

  std::vector<std::string> names;
  for (const auto& s : library::all_setlists(f.document)) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Winter", "Zomer"}));
}

// Agenda items are read with the event reader; values that do not read and
// conflicted items are passed over.
TEST(EventsFromLibrary, ReadsSingleAgendaValues) {
  LibraryFixture f;
  const auto gig = agenda::testing::sample_event();
  auto other = agenda::testing::sample_event("other@example.org");
  other.title = "Repetitie";
  f.put(agenda::item_key(gig), agenda::event_to_json(gig));
  f.put(agenda::item_key(other), agenda::event_to_json(other));
  f.fork(agenda::item_key(other), agenda::event_to_json(other), json::Value("anders"));
  f.put("agenda:kapot", json::Value{{"title", "x"}});

  std::vector<agenda::Event> events;
  library::events_from_library(f.document, [&](agenda::Event e) { events.push_back(std::move(e)); });
  EXPECT_EQ(events, std::vector<agenda::Event>{gig});
}

}  // namespace
}  // namespace core
