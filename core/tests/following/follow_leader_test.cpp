#include "core/following/follow_leader.hpp"

#include <gtest/gtest.h>

#include "core/following/show_position.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/live_fixture.hpp"

namespace core::following {
namespace {

using testing::set_id;
using testing::song;
using testing::song_id;

constexpr std::uint64_t now = 1'700'000'000;

// Songs 1 to 3 (in title order 2, 1, 3), song 4 in conflict; set list 1
// holds songs 3, 1, 3 and set list 2 is a smart list that selects song 2
// only (or, until smart lists select, nothing).
class FollowLeader : public ::testing::Test {
 protected:
  FollowLeader() {
    fixture.put(song(1, "Bravo"));
    fixture.put(song(2, "alfa"));
    fixture.put(song(3, "Charlie"));
    fixture.put(song(4, "Delta"));
    fixture.fork(records::song_item_key(song(4, "")), records::song_to_value(song(4, "Delta 1")),
                 records::song_to_value(song(4, "Delta 2")));
    fixture.put(testing::setlist(set_id(1), {song_id(3), song_id(1), song_id(3)}));
    fixture.put(testing::setlist(
        set_id(2), {song_id(1)},
        {{"divadi.smartlist.v1", R"({"version":1,"logic":1,"rules":[{"field":22,"operator":3,"value":")" + song_id(2) +
                                     R"("}],"sort_field":1,"descending":false,"seed":""})"}}));
    live = testing::live_of(fixture);
    live.preset_cursor = 2;
    live.preset_sends.last_sent = 1;
    live.preset_sends.pair_sides.emplace("p1", true);
  }
  testing::LibraryFixture fixture;
  live::LiveLibrary live;
};

// Taking a position over sets the document's three members, counts as a
// selection and ends the old song's preset navigation, across set lists and
// back to the list of all songs.
TEST_F(FollowLeader, TakesPositionsAcrossSetLists) {
  const show::ShowPosition positions[] = {
      {song_id(3), set_id(1), 2},
      {song_id(1), set_id(1), 1},
      {song_id(1), std::nullopt, 1},
      {song_id(2), std::nullopt, std::nullopt},
      {std::nullopt, set_id(1), std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  std::uint64_t selections = 0;
  for (const auto& leader : positions) {
    live.preset_cursor = 1;
    const auto changed = follow_leader_position(live, leader, now);
    ASSERT_TRUE(changed.ok()) << changed.error().message;
    EXPECT_TRUE(*changed);
    EXPECT_EQ(live.document().current, leader.current);
    EXPECT_EQ(live.document().active_set, leader.set);
    EXPECT_EQ(live.document().current_index, leader.index);
    EXPECT_EQ(live.selection_counter, ++selections);
    EXPECT_FALSE(live.preset_cursor);
    EXPECT_FALSE(live.preset_sends.last_sent);
    EXPECT_TRUE(live.preset_sends.pair_sides.empty());
  }
}

// The leader's song must be a readable song here, its set list one this
// library holds, and its index must hold its song in this library's list;
// each refusal leaves document and show-time state as they were.
TEST_F(FollowLeader, Refusals) {
  const std::string missing_song = "Nummer van de leider ontbreekt of heeft een conflict";
  const std::string missing_set = "Zezododa van de leider ontbreekt of heeft een conflict";
  const std::string moved = "Nummerpositie van de leider is gewijzigd";
  const struct {
    const char* what;
    show::ShowPosition leader;
    std::string message;
  } cases[] = {
      {"unknown song", {song_id(9), std::nullopt, std::nullopt}, missing_song},
      {"song in conflict", {song_id(4), std::nullopt, std::nullopt}, missing_song},
      {"missing song before missing set", {song_id(9), "gone", 0}, missing_song},
      {"unknown set list", {song_id(1), "gone", std::nullopt}, missing_set},
      {"index without song", {std::nullopt, set_id(1), 0}, moved},
      {"index past the end", {song_id(3), set_id(1), 3}, moved},
      {"index at another song", {song_id(3), set_id(1), 1}, moved},
      {"title order differs", {song_id(1), std::nullopt, 0}, moved},
      {"smart list selects other songs now", {song_id(1), set_id(2), 0}, moved},
  };
  const std::string before = library::library_document_to_text(live.document());
  for (const auto& c : cases) {
    const auto changed = follow_leader_position(live, c.leader, now);
    ASSERT_FALSE(changed.ok()) << c.what;
    EXPECT_EQ(changed.error().message, c.message) << c.what;
    EXPECT_EQ(library::library_document_to_text(live.document()), before) << c.what;
    EXPECT_EQ(live.selection_counter, 0u);
    EXPECT_EQ(live.preset_cursor, 2u);
  }
}

// A failed save puts the document back and reports the save's message; the
// show-time state stays. The position this device already has is not saved
// at all (a save here could only fail).
TEST_F(FollowLeader, SaveFailureAndSamePosition) {
  live.library.no_file = false;
  live.library.path = "library.json";
  live.document().current = song_id(1);
  const auto failed = follow_leader_position(live, {song_id(3), set_id(1), 0}, now);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "Opslagmap ontbreekt");
  EXPECT_EQ(live.document().current, song_id(1));
  EXPECT_FALSE(live.document().active_set);
  EXPECT_EQ(live.selection_counter, 0u);
  EXPECT_EQ(live.preset_cursor, 2u);

  const auto same = follow_leader_position(live, show_position(live.document(), now), now);
  ASSERT_TRUE(same.ok()) << same.error().message;
  EXPECT_FALSE(*same);
  EXPECT_EQ(live.selection_counter, 0u);
  EXPECT_EQ(live.preset_cursor, 2u);
}

// Following renews the follow id when asked; without renewal the position
// already held still counts as a selection; refusals pass unchanged.
TEST_F(FollowLeader, FollowId) {
  testing::FakeInputs inputs(now * 1000);
  live.follow_id = "follow-0";
  const show::ShowPosition leader{song_id(3), set_id(1), 0};
  ASSERT_TRUE(*follow_leader(live, leader, false, inputs));
  EXPECT_EQ(live.selection_counter, 1u);
  EXPECT_EQ(live.follow_id, "follow-0");
  EXPECT_FALSE(*follow_leader(live, leader, false, inputs));
  EXPECT_EQ(live.selection_counter, 2u);
  EXPECT_FALSE(*follow_leader(live, leader, true, inputs));
  EXPECT_EQ(live.selection_counter, 2u);
  EXPECT_TRUE(text::is_uuid_text(live.follow_id));
  const std::string renewed = live.follow_id;
  ASSERT_TRUE(*follow_leader(live, {song_id(1), set_id(1), 1}, true, inputs));
  EXPECT_EQ(live.selection_counter, 3u);
  EXPECT_NE(live.follow_id, renewed);
  const std::string kept = live.follow_id;
  const auto refused = follow_leader(live, {song_id(9), std::nullopt, std::nullopt}, true, inputs);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Nummer van de leider ontbreekt of heeft een conflict");
  EXPECT_EQ(live.selection_counter, 3u);
  EXPECT_EQ(live.follow_id, kept);
}

// The selection count stops at the largest value.
TEST_F(FollowLeader, SelectionCountSaturates) {
  testing::FakeInputs inputs(now * 1000);
  live.selection_counter = UINT64_MAX;
  ASSERT_TRUE(*follow_leader(live, {song_id(2), std::nullopt, 0}, false, inputs));
  EXPECT_FALSE(*follow_leader(live, {song_id(2), std::nullopt, 0}, false, inputs));
  EXPECT_EQ(live.selection_counter, UINT64_MAX);
}

}  // namespace
}  // namespace core::following
