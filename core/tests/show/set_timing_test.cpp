/*
 * Checks the seconds a set list takes from a start position, to its end or to the next set break,
 * and the plan that adds counts of songs without a known length. Most cases vary one five-song
 * list against the same timed songs, so their totals can be worked out from the plain 910 s. The
 * expectations imply 180, 200, unknown, 240 and 100 s for A to E; changing those lengths or the
 * gaps shifts most of the numbers.
 */
#include "core/show/set_timing.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "core/tests/live_fixture.hpp"

namespace core::show {
namespace {

using testing::song_id;
using testing::timed_songs;

// The position is the index of the song the pause precedes; 5, the song count, puts it after the
// last song.
records::SetBreak pause(std::uint64_t before, std::uint16_t seconds) {
  return {before, "pause", "Pauze", seconds, false, {}, {}};
}
// An excluded set break drops the songs from its position up to the next set break or the end: at
// 2, with the next at 4, it drops C and D.
records::SetBreak set_break(std::uint64_t before, std::uint16_t seconds, bool excluded = false) {
  return {before, "set", "Set", seconds, excluded, {}, {}};
}

// A to E with 10 s between songs, 2 s into a linked song, 150 s by default.
records::Setlist five_songs(std::vector<records::SetBreak> breaks = {}, std::vector<std::uint64_t> linked = {}) {
  records::Setlist s =
      testing::setlist(testing::set_id(1), {song_id(1), song_id(2), song_id(3), song_id(4), song_id(5)});
  s.breaks = std::move(breaks);
  s.timing = {10, 2, 150, std::move(linked), {}};
  return s;
}

// Every duration rule on one fixture: gaps, pauses and set breaks each
// replacing a gap, blocks ending at the next set break, sets left out, links,
// the start position and its limits.
TEST(SetDuration, Table) {
  struct Case {
    const char* name;
    records::Setlist setlist;
    std::uint64_t from;
    bool until_break;
    std::variant<std::uint32_t, const char*> expected;
  };
  records::Setlist no_default = five_songs();
  // A default of 0 means none: C then adds no seconds but its gaps stay, 910 - 150 = 760.
  no_default.timing.default_song = 0;
  // Without songs there is no gap to replace, so the pauses simply add up to 60.
  records::Setlist empty = five_songs({pause(0, 45), pause(0, 15)});
  empty.songs.clear();
  records::Setlist missing = five_songs();
  // An id without a timed song refuses the whole duration, unlike C, which is there but has no
  // length.
  missing.songs[3] = song_id(99);
  // Plain total: 180 + 200 + 150 + 240 + 100 = 870, plus four gaps of 10. A 60 s pause costs one
  // gap wherever it stands, even at either end: 910 - 10 + 60 = 960. With C and D left out, A, B
  // and E keep two gaps, 480 + 20 = 500, and the 600 s break after the left-out set is not
  // counted. A link into B swaps 10 for 2, giving 902.
  const Case cases[] = {
      {"no breaks", five_songs(), 0, false, 910u},
      {"from 2", five_songs(), 2, false, 510u},
      {"pause before 2", five_songs({pause(2, 60)}), 0, false, 960u},
      {"pause before the first song", five_songs({pause(0, 60)}), 0, false, 960u},
      {"pause after the last song", five_songs({pause(5, 60)}), 0, false, 960u},
      {"pause at a later start belongs before it", five_songs({pause(2, 60)}), 2, false, 510u},
      {"set break", five_songs({set_break(3, 900)}), 0, false, 1800u},
      {"block up to the set break", five_songs({set_break(3, 900)}), 0, true, 550u},
      {"block from the set break", five_songs({set_break(3, 900)}), 3, true, 350u},
      {"block without a later set break", five_songs({set_break(3, 900)}), 4, true, 100u},
      {"set left out", five_songs({set_break(3, 900, true)}), 0, false, 550u},
      {"start inside a set left out", five_songs({set_break(3, 900, true)}), 4, false, 0u},
      {"first set left out", five_songs({set_break(0, 0, true), set_break(3, 600)}), 0, false, 350u},
      {"middle set left out", five_songs({set_break(2, 0, true), set_break(4, 600)}), 0, false, 500u},
      {"linked", five_songs({}, {1}), 0, false, 902u},
      {"link into the start is not counted", five_songs({}, {1}), 1, false, 720u},
      {"no default duration", no_default, 0, false, 760u},
      {"from the end", five_songs(), 5, false, 0u},
      {"from past the end", five_songs(), 6, false, "Ongeldige startpositie"},
      {"empty set list", empty, 0, false, 60u},
      {"missing song", missing, 0, false, "Duur onbekend: nummer ontbreekt of heeft een conflict"},
      {"set list check", five_songs({}, {0}), 0, false, "Ongeldige setposities of tijden"},
  };
  for (const auto& c : cases) {
    const auto seconds = set_duration(c.setlist, timed_songs(), c.from, c.until_break);
    // A text means the call must be refused with it, a number that it must succeed; the continue
    // keeps a refused result from being dereferenced.
    if (const auto* message = std::get_if<const char*>(&c.expected)) {
      ASSERT_FALSE(seconds.ok()) << c.name;
      EXPECT_EQ(seconds.error().message, *message) << c.name;
      continue;
    }
    ASSERT_TRUE(seconds.ok()) << c.name << ": " << seconds.error().message;
    EXPECT_EQ(*seconds, std::get<std::uint32_t>(c.expected)) << c.name;
  }
  EXPECT_EQ(set_duration(five_songs(), {}, 0, false).error().message,
            "Duur onbekend: nummer ontbreekt of heeft een conflict");
}

// A plan counts, within its block, the songs whose duration the default
// stands in for, or that stay unknown without a default.
TEST(SetPlan, CountsDefaultedAndUnknownSongs) {
  const records::Setlist with_break = five_songs({set_break(3, 900)});
  const auto block = set_plan(with_break, timed_songs(), 1, true);
  ASSERT_TRUE(block.ok()) << block.error().message;
  // The block stops before the set break at 3, so it holds B and C: 200 + 10 + 150 = 360, without
  // the break's own 900.
  EXPECT_EQ(*block, (json::Value{{"defaulted", 1}, {"from", 1}, {"seconds", 360}, {"unknown", 0}, {"until", 3}}));

  records::Setlist no_default = with_break;
  no_default.timing.default_song = 0;
  const auto unknown = set_plan(no_default, timed_songs(), 1, true);
  ASSERT_TRUE(unknown.ok()) << unknown.error().message;
  // C moves from defaulted to unknown and adds nothing, leaving 200 + 10 = 210.
  EXPECT_EQ(*unknown, (json::Value{{"defaulted", 0}, {"from", 1}, {"seconds", 210}, {"unknown", 1}, {"until", 3}}));

  // Song C stands in a set left out, so nothing is defaulted.
  const auto left_out = set_plan(five_songs({set_break(2, 0, true)}), timed_songs(), 0, false);
  ASSERT_TRUE(left_out.ok()) << left_out.error().message;
  // Only A and B count, 180 + 10 + 200 = 390, yet until is 5: it marks the end of the range, not
  // the last song played.
  EXPECT_EQ(*left_out, (json::Value{{"defaulted", 0}, {"from", 0}, {"seconds", 390}, {"unknown", 0}, {"until", 5}}));

  EXPECT_EQ(set_plan(five_songs(), timed_songs(), 6, false).error().message, "Ongeldige startpositie");
}

}  // namespace
}  // namespace core::show
