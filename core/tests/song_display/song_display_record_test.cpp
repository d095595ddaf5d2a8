#include "core/song_display/song_display_record.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/live_fixture.hpp"

namespace core::song_display {
namespace {

using show::ShowPosition;
using show::StampedPosition;
using testing::set_id;
using testing::song_id;

constexpr std::uint64_t now = 1'700'000'000;

records::Song shown_song(int i, std::string title, records::SourceFields fields = {}) {
  records::Song song = testing::song(i, std::move(title));
  song.source_fields = std::move(fields);
  return song;
}

// Song 1 carries presentation and guitar fields and a duration, song 2 an
// import colour; songs 3 to 5 are plain, song 6 is in conflict. Set list 1
// holds 1, 2, 3, 1, 5; set list 2 holds song 4 only; set list 3 is a smart
// list stored as 1, 2 whose rules select song 2 alone.
class SongDisplayRecord : public ::testing::Test {
 protected:
  SongDisplayRecord() {
    records::Song first =
        shown_song(1, "Eerste",
                   {{"divadi.presentation.v1", R"({"tuning":"half","guitarTitleColor":"green"})"},
                    {"divadi.guitar.v1", R"({"member":"Jan","instrument":"Tele","tuning":"Standaard",)"
                                         R"("pedal":"aan","notes":"capo 2"})"}});
    first.key = "Am";
    first.duration_seconds = 245;
    fixture.put(first);
    fixture.put(shown_song(2, "Tweede", {{"ui_fields", R"({"Kleur":["Paars"]})"}}));
    fixture.put(shown_song(3, "derde"));
    fixture.put(shown_song(4, "Zesde"));
    fixture.put(shown_song(5, "Zesde"));
    fixture.put(shown_song(6, "Conflict"));
    fixture.fork(records::song_item_key(shown_song(6, "")), records::song_to_value(shown_song(6, "A")),
                 records::song_to_value(shown_song(6, "B")));
    fixture.put(testing::setlist(set_id(1), {song_id(1), song_id(2), song_id(3), song_id(1), song_id(5)}));
    fixture.put(testing::setlist(set_id(2), {song_id(4)}));
    fixture.put(testing::setlist(
        set_id(3), {song_id(1), song_id(2)},
        {{"divadi.smartlist.v1", R"({"version":1,"logic":1,"rules":[{"field":22,"operator":3,"value":")" + song_id(2) +
                                     R"("}],"sort_field":1,"descending":false,"seed":""})"}}));
  }

  std::optional<json::Value> record(ShowPosition position, std::uint64_t sequence = 7) {
    auto live = testing::live_of(fixture);
    return song_display_value(live.document(), live.songs, StampedPosition{"session-1", sequence, std::move(position)},
                              now);
  }

  testing::LibraryFixture fixture;
};

// The whole record of a song with every display field, followed by a song
// with an import colour: every member present, keys in byte order.
TEST_F(SongDisplayRecord, FixtureSongAndItsNextSong) {
  const auto value = record({song_id(1), set_id(1), 0});
  ASSERT_TRUE(value);
  EXPECT_EQ(json::canonical_text(*value),
            "{\"display\":{\"bass_setup\":\"Am \xc2\xb7 \xc2\xbd toon lager\",\"color\":\"orange\","
            "\"guitar_color\":\"green\",\"guitar_players\":{\"Jan\":{\"drop\":{\"label\":\"\",\"pedal\":\"\"},"
            "\"switch\":{\"label\":\"Tele \xc2\xb7 Standaard \xc2\xb7 capo 2\",\"pedal\":\"aan\"}}},"
            "\"guitar_setup\":\"Jan \xc2\xb7 Tele \xc2\xb7 Standaard \xc2\xb7 Drop-pedaal: aan \xc2\xb7 capo 2\","
            "\"next_color\":\"pink\",\"next_guitar_color\":\"\",\"next_title\":\"Tweede\"},"
            "\"recorder\":{\"duration\":245,\"event\":7,\"index\":1,\"protocol\":\"divadi-recorder-1\","
            "\"session\":\"session-1\",\"title\":\"Eerste\"},\"title\":\"Eerste\"}");
}

// The place of the song in its list and the song after it, round the list.
TEST_F(SongDisplayRecord, PlaceAndNextSong) {
  const struct {
    const char* what;
    ShowPosition position;
    std::uint64_t index;
    std::string next_title;
  } cases[] = {
      {"second occurrence by index", {song_id(1), set_id(1), 3}, 4, "Zesde"},
      {"index at another song: first place", {song_id(1), set_id(1), 2}, 1, "Tweede"},
      {"index past the end: first place", {song_id(1), set_id(1), 9}, 1, "Tweede"},
      {"last song: the first follows", {song_id(5), set_id(1), 4}, 5, "Eerste"},
      {"not in the set list", {song_id(3), set_id(2), std::nullopt}, 1, ""},
      {"one song: its own next", {song_id(4), set_id(2), 0}, 1, "Zesde"},
      // Without a set: derde, Eerste, Tweede, Zesde (4), Zesde (5).
      {"all songs by lower-cased title", {song_id(3), std::nullopt, std::nullopt}, 1, "Eerste"},
      {"equal titles by id", {song_id(4), std::nullopt, std::nullopt}, 4, "Zesde"},
      {"last of all songs", {song_id(5), std::nullopt, std::nullopt}, 5, "derde"},
      {"smart list as evaluated now", {song_id(1), set_id(3), 0}, 1, ""},
  };
  for (const auto& c : cases) {
    const auto value = record(c.position);
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ((*value)["recorder"]["index"], c.index) << c.what;
    EXPECT_EQ((*value)["display"]["next_title"], c.next_title) << c.what;
  }
  const auto outside = record({song_id(3), set_id(2), std::nullopt});
  EXPECT_EQ((*outside)["display"]["next_color"], "");
  EXPECT_EQ((*outside)["display"]["next_guitar_color"], "");
  EXPECT_EQ((*outside)["title"], "derde");
}

// A plain song fills every member with empty texts and zeros.
TEST_F(SongDisplayRecord, PlainSong) {
  const auto value = record({song_id(4), set_id(2), 0}, 0);
  ASSERT_TRUE(value);
  EXPECT_EQ(
      json::canonical_text((*value)["recorder"]),
      R"({"duration":0,"event":0,"index":1,"protocol":"divadi-recorder-1","session":"session-1","title":"Zesde"})");
  EXPECT_EQ(json::canonical_text((*value)["display"]),
            R"({"bass_setup":"","color":"","guitar_color":"","guitar_players":{},"guitar_setup":"","next_color":"",)"
            R"("next_guitar_color":"","next_title":"Zesde"})");
}

// No record without a current song, for a song this library lacks or holds
// in conflict, and for a set list it lacks.
TEST_F(SongDisplayRecord, NoRecord) {
  EXPECT_FALSE(record({std::nullopt, set_id(1), 0}));
  EXPECT_FALSE(record({song_id(9), std::nullopt, std::nullopt}));
  EXPECT_FALSE(record({song_id(6), std::nullopt, std::nullopt}));
  EXPECT_FALSE(record({song_id(1), "gone", 0}));
}

}  // namespace
}  // namespace core::song_display
