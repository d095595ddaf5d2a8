/*
 * Checks the JSON value that view::library_view makes from a live library and a time in seconds. A
 * test fills a document, directly or through LibraryFixture, wraps it in a LiveLibrary with
 * live_of and compares members of the result. Songs, set lists, agenda and the current song are
 * read from the document, while events and the preset cursor sit on the live library, so the test
 * about those builds its own LiveLibrary instead of calling view_of.
 */
#include "core/view/library_view.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/agenda/event_json.hpp"
#include "core/records/setlist.hpp"
#include "core/presets/controls.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/scopes/records.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/sync/item_values.hpp"

namespace core {
namespace {

using json::Value;
using testing::song;
using testing::song_id;

// The document comes in by value and is moved on, so a caller that passes its own document keeps
// it unchanged. Events and preset cursor keep their defaults.
live::LiveLibrary live_of(library::Data document) {
  live::LiveLibrary live;
  live.library.document = std::move(document);
  return live;
}

// A fixed time keeps the result independent of the clock on the machine that runs the test.
Value view_of(const library::Data& document) { return view::library_view(live_of(document), 1'700'000'000); }

// A library just loaded, without items and optional fields, gives every
// member its empty value, in byte order of the keys.
TEST(LibraryView, EmptyLibrary) {
  library::Data document = library::first_start_document("pc-1");
  // The fields go in as name, platform, model; the id in the expected identity is the document's
  // actor, "pc-1".
  document.identity = {"Laptop", "linux", "x1"};
  const Value none = Value::array();
  const Value expected = {
      {"active_set", nullptr},
      {"agenda", none},
      {"agenda_automatic", false},
      {"agenda_configured", false},
      {"agenda_refreshed_at", nullptr},
      {"conflict_items", none},
      {"conflicts", none},
      {"current", nullptr},
      {"current_index", nullptr},
      {"device_controls", presets::device_controls_to_value(document.device_controls)},
      {"devices", none},
      {"display_songs", none},
      {"events", none},
      {"identity", {{"id", "pc-1"}, {"model", "x1"}, {"name", "Laptop"}, {"platform", "linux"}}},
      {"item_heads", Value::object()},
      {"midi_mode", "simulation"},
      {"mixlane_link", true},
      {"playback_songs", none},
      {"preset_index", nullptr},
      {"presets", none},
      {"profile_provenance", nullptr},
      {"sets", none},
      {"simulation_history", none},
      {"smart_lists", none},
      {"songs", none},
      {"trigger_settings", presets::trigger_settings_to_value(document.trigger_settings)},
      {"view",
       {{"blocked", none},
        {"context", {{"project", nullptr}, {"user", nullptr}}},
        {"errors", none},
        {"local_heads", Value::object()},
        {"projects", none},
        {"users", none}}},
  };
  const Value view = view_of(document);
  EXPECT_EQ(view, expected);
  // The start of the text pins the key order itself: "active_set" comes before "agenda", and
  // "agenda" before "agenda_automatic" because a prefix sorts first.
  EXPECT_TRUE(view.dump().starts_with(R"({"active_set":null,"agenda":[],"agenda_automatic":false,)"));
}

// A song with two heads is left out of the song lists and shows up as a
// conflict instead; a conflict of the scope store comes after it.
TEST(LibraryView, ConflictedSong) {
  testing::LibraryFixture f;
  f.put(song(1, "Een"));
  f.put(song(2, "Twee"));
  // The title is left empty here, yet the key must match the song stored above as "Twee": it does
  // not depend on the title.
  const std::string key = records::song_item_key(song(2, ""));
  f.fork(key, records::song_to_value(song(2, "Twee hier")), records::song_to_value(song(2, "Twee daar")));
  const std::string variant = std::string(scopes::personal_layer_prefix) + "v";
  // Two actors write the same value to one key, which leaves two heads. Equal contents still count
  // as a conflict with two versions.
  sync::fixtures::put(f.document.scopes.store, variant, Value{{"name", "a"}}, "pc:w1-0");
  sync::fixtures::put(f.document.scopes.store, variant, Value{{"name", "a"}}, "tab:w1-0");

  const Value view = view_of(f.document);
  const Value first_only = Value::array({records::song_to_value(song(1, "Een"))});
  EXPECT_EQ(view["songs"], first_only);
  EXPECT_EQ(view["display_songs"], first_only);
  EXPECT_EQ(view["playback_songs"], Value::array({song_id(1)}));
  EXPECT_EQ(view["conflicts"], Value::array({key, variant}));
  // Stops the test here when an entry is missing, since the checks below index both entries.
  ASSERT_EQ(view["conflict_items"].size(), 2u);
  EXPECT_EQ(view["conflict_items"][0]["id"], key);
  EXPECT_EQ(view["conflict_items"][0]["versions"], 2);
  EXPECT_EQ(view["conflict_items"][1], (Value{{"id", variant}, {"name", "a"}, {"versions", 2}}));
  // Item heads show both versions of the song; those of the variant, kept in the scope store, are
  // looked up under the local heads.
  EXPECT_EQ(view["item_heads"][key].size(), 2u);
  EXPECT_EQ(view["view"]["local_heads"][variant].size(), 2u);
}

// The online cache's fetch time wins over the stored refresh time; the
// two flags only test whether cache and feed address are there.
TEST(LibraryView, AgendaMembers) {
  // The last row has a cache but no feed address and the middle one the reverse, so a flag that
  // tested the wrong field would fail.
  const struct {
    std::optional<std::string> stored;
    std::optional<std::string> fetched;
    std::optional<std::string> feed;
    Value refreshed;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, nullptr},
      {"2026-03-01T10:00:00Z", std::nullopt, "https://band.example/agenda.ics", "2026-03-01T10:00:00Z"},
      {"2026-03-01T10:00:00Z", "2026-03-02T08:30:00Z", std::nullopt, "2026-03-02T08:30:00Z"},
  };
  for (const auto& c : cases) {
    library::Data document = library::first_start_document("pc-1");
    document.agenda_refreshed_at = c.stored;
    document.agenda_feed_url = c.feed;
    // The cache holds one event, which is why the agenda below has one entry with a fetch time and
    // none without.
    if (c.fetched) document.online_agenda = agenda::Cache{{agenda::testing::sample_event()}, *c.fetched};
    const Value view = view_of(document);
    EXPECT_EQ(view["agenda_refreshed_at"], c.refreshed);
    EXPECT_EQ(view["agenda_automatic"], c.fetched.has_value());
    EXPECT_EQ(view["agenda_configured"], c.feed.has_value());
    EXPECT_EQ(view["agenda"].size(), c.fetched ? 1u : 0u);
  }
}

// The title link shows as on until the document switches it off.
TEST(LibraryView, MixlaneLink) {
  // An unset switch must show as true, so reading a missing value as false would fail the first
  // case.
  const std::pair<std::optional<bool>, bool> cases[] = {{std::nullopt, true}, {false, false}, {true, true}};
  for (const auto& [stored, shown] : cases) {
    library::Data document = library::first_start_document("pc-1");
    document.local_title_link = stored;
    EXPECT_EQ(view_of(document)["mixlane_link"], shown);
  }
}

// Events and preset cursor come from the live library; the current song
// list and index follow the active set list, whose stored index picks one
// of two occurrences.
TEST(LibraryView, ShowMembers) {
  testing::LibraryFixture f;
  f.put(song(1, "b"));
  f.put(song(2, "A"));
  f.put(song(3, "c"));
  records::Setlist set;
  set.id = "3c5e7a90-1b2d-4e6f-8a9b-0c1d2e3f4a5b";
  set.name = "Avond";
  // Song 3 stands at positions 0 and 2, so its id alone cannot tell which occurrence is current.
  set.songs = {song_id(3), song_id(1), song_id(3)};
  f.put(std::string(records::setlist_key_prefix) + set.id, records::setlist_to_value(set));
  // The live library gets a copy of the fixture's document, so later changes must go through
  // live.document() to reach the view.
  live::LiveLibrary live = live_of(f.document);
  live.events = {{"e1", song_id(1), "b"}};
  live.preset_cursor = 2;
  live.document().current = song_id(1);

  // Without an active set list the play order is by title, ignoring case: "A" (song 2), "b" (song
  // 1), "c" (song 3). Current song 1 therefore has index 1, although no index was stored.
  Value view = view::library_view(live, 0);
  EXPECT_EQ(view["playback_songs"], Value::array({song_id(2), song_id(1), song_id(3)}));
  EXPECT_EQ(view["current_index"], 1);
  EXPECT_EQ(view["events"][0], (Value{{"event_id", "e1"}, {"song_id", song_id(1)}, {"title", "b"}}));
  EXPECT_EQ(view["preset_index"], 2);
  EXPECT_EQ(view["sets"], Value::array({records::setlist_to_value(set)}));

  // With the set list active the order is 3, 1, 3. Stored index 2 matches current song 3 and must
  // be kept; a search for the song by id would stop at 0.
  live.document().active_set = set.id;
  live.document().current = song_id(3);
  live.document().current_index = 2;
  view = view::library_view(live, 0);
  EXPECT_EQ(view["active_set"], set.id);
  EXPECT_EQ(view["playback_songs"], Value(set.songs));
  EXPECT_EQ(view["current_index"], 2);
}

}  // namespace
}  // namespace core
