#include "core/following/show_position.hpp"

#include <gtest/gtest.h>

#include "core/show/current_song.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/live_fixture.hpp"

namespace core::following {
namespace {

using testing::song;
using testing::song_id;

constexpr std::uint64_t now = 1'700'000'000;

class ShowPositionTest : public ::testing::Test {
 protected:
  ShowPositionTest() {
    fixture.put(song(1, "Bravo"));
    fixture.put(song(2, "alfa"));
    fixture.put(song(3, "Charlie"));
    fixture.put(testing::setlist(testing::set_id(1), {song_id(3), song_id(1), song_id(3)}));
  }
  testing::LibraryFixture fixture;
};

// A fresh library state gets a session and a follow id of its own.
TEST_F(ShowPositionTest, StartGivesTwoIds) {
  live::LiveLibrary live;
  testing::FakeInputs inputs;
  start_show_time(live, inputs);
  EXPECT_TRUE(text::is_uuid_text(live.session));
  EXPECT_TRUE(text::is_uuid_text(live.follow_id));
  EXPECT_NE(live.session, live.follow_id);
  EXPECT_EQ(live.session[14], '4');
}

// The position reads the document's song and set, and counts the index in
// the current song list: the stored index where it still holds the song, an
// index at or past the end while no song is current, else the first place.
TEST_F(ShowPositionTest, Position) {
  library::Data& d = fixture.document;
  EXPECT_EQ(show_position(d, now), show::ShowPosition{});
  d.current = song_id(1);
  EXPECT_EQ(show_position(d, now), (show::ShowPosition{song_id(1), std::nullopt, 1}));  // alfa, Bravo, Charlie
  d.active_set = testing::set_id(1);
  d.current = song_id(3);
  d.current_index = 2;
  EXPECT_EQ(show_position(d, now), (show::ShowPosition{song_id(3), testing::set_id(1), 2}));
  d.current_index = 1;
  EXPECT_EQ(show_position(d, now).index, 0u);
  d.current.reset();
  d.current_index = 3;
  EXPECT_EQ(show_position(d, now), (show::ShowPosition{std::nullopt, testing::set_id(1), 3}));
  d.active_set = "gone";
  d.current = song_id(1);
  d.current_index.reset();
  EXPECT_EQ(show_position(d, now), (show::ShowPosition{song_id(1), "gone", std::nullopt}));
}

// Whatever the song, the stored index and the set, the position is the one
// counted in the whole current song list, also where it skips reading it.
TEST_F(ShowPositionTest, SameAsCountedInTheWholeList) {
  library::Data& d = fixture.document;
  const std::optional<std::string> songs[] = {std::nullopt, song_id(1), song_id(3), "gone"};
  const std::optional<std::uint64_t> indexes[] = {std::nullopt, 0, 1, 2, 3, 9};
  const std::optional<std::string> sets[] = {std::nullopt, testing::set_id(1), "gone"};
  for (const auto& current : songs)
    for (const auto& index : indexes)
      for (const auto& set : sets) {
        d.current = current;
        d.current_index = index;
        d.active_set = set;
        EXPECT_EQ(show_position(d, now), show_position(d, show::current_song_position(d, now)))
            << current.value_or("-") << " " << (index ? std::to_string(*index) : "-") << " " << set.value_or("-");
      }
}

// The sequence rises once per change of position, however often it is
// stamped in between, and a selection of the same song raises it too.
TEST_F(ShowPositionTest, StampSequence) {
  live::LiveLibrary live = testing::live_of(fixture);
  const auto first = stamped_show_position(live, now);
  EXPECT_EQ(first, (show::StampedPosition{"session-1", 1, {}}));
  EXPECT_EQ(stamped_show_position(live, now).sequence, 1u);

  live.document().current = song_id(2);
  EXPECT_EQ(stamped_show_position(live, now).sequence, 2u);
  live.document().current = song_id(1);
  EXPECT_EQ(stamped_show_position(live, now).sequence, 3u);
  live.document().current = song_id(2);
  const auto back = stamped_show_position(live, now);
  EXPECT_EQ(back.sequence, 4u);
  EXPECT_EQ(back.position, (show::ShowPosition{song_id(2), std::nullopt, 0}));
  EXPECT_EQ(stamped_show_position(live, now).sequence, 4u);

  live::saturating_increment(live.position_sequence);  // the same song chosen again
  EXPECT_EQ(stamped_show_position(live, now).sequence, 5u);
  EXPECT_EQ(live.last_stamped_position, back.position);
}

// The sequence stops at the largest value instead of wrapping.
TEST_F(ShowPositionTest, SequenceSaturates) {
  live::LiveLibrary live = testing::live_of(fixture);
  live.position_sequence = UINT64_MAX - 1;
  EXPECT_EQ(stamped_show_position(live, now).sequence, UINT64_MAX);
  live.document().current = song_id(1);
  EXPECT_EQ(stamped_show_position(live, now).sequence, UINT64_MAX);
}

}  // namespace
}  // namespace core::following
