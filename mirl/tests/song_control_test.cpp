/*
 * Exercises song choice on a device that leads a shared play order. read_state turns a status into
 * a view with the songs that can be chosen and a proof, a snapshot of digest, leader, set, current
 * song and place. prepare_song_control then compares the proof inside a choice with the status it
 * is given, and answers with a path, body and summary or with a Dutch refusal. The tests start
 * from one leading status and change a few members, so that a refusal points at its cause.
 */
#include <gtest/gtest.h>

#include "mirl/song_control/prepare.hpp"
#include "mirl/song_control/read_state.hpp"

namespace {

using core::json::Value;

// The leading, publishing device with the play order A, B, A, D; D is not
// in the display list.
Value leading_status() {
  // Places count in playback_songs, so A stands at 0 and 2 and B, the current song, at 1. The
  // display list and the library give A different titles, which shows which of them is read.
  return Value{
      {"network",
       {{"configured", true},
        {"enabled", true},
        {"publish", true},
        {"follow", nullptr},
        {"id", "dev-1"},
        {"leadership", {{"leader", "dev-1"}, {"term", 4}}},
        {"digest", "d1"}}},
      {"display_songs", Value::array({{{"id", "A"}, {"title", "Alfa"}}, {{"id", "B"}}})},
      {"songs", Value::array({{{"id", "A"}, {"title", "Lib"}}})},
      {"playback_songs", Value::array({"A", "B", "A", "D"})},
      {"current", "B"},
      {"current_index", 1},
      {"active_set", "set-1"},
  };
}

TEST(MirlSongControlView, TheLeaderSeesItsSongsWithTheirPlaces) {
  const auto view = mirl::song_control::read_state(leading_status());
  EXPECT_EQ(view["enabled"], true);
  EXPECT_EQ(view["songs"], Value::array({{{"id", "A"}, {"index", 0}, {"title", "Alfa"}},
                                         {{"id", "B"}, {"index", 1}, {"title", nullptr}},
                                         {{"id", "A"}, {"index", 2}, {"title", "Alfa"}}}));
  EXPECT_EQ(view["proof"], (Value{{"digest", "d1"},
                                  {"leader", {{"leader", "dev-1"}, {"term", 4}}},
                                  {"set", "set-1"},
                                  {"current", "B"},
                                  {"index", 1}}));
  // Without the display list the library supplies the title; without both there is nothing to
  // show, and the list is an empty array, not null.
  auto without_display = leading_status();
  without_display.erase("display_songs");
  EXPECT_EQ(mirl::song_control::read_state(without_display)["songs"][0]["title"], "Lib");
  without_display.erase("songs");
  EXPECT_EQ(mirl::song_control::read_state(without_display)["songs"], Value::array());
}

TEST(MirlSongControlView, OnlyALeaderThatFollowsNobodyMayChoose) {
  // The checks go by type as well as value: follow must be null, so false is refused, and
  // configured must be true, so 1 is refused. An id that differs from the leader's also takes the
  // songs away.
  const std::pair<const char*, Value> changes[] = {
      {"follow", "dev-2"}, {"follow", false}, {"auto_follow", true},   {"following_live", true}, {"publish", false},
      {"configured", 1},   {"id", 1},         {"leadership", nullptr},
  };
  for (const auto& [member, value] : changes) {
    auto status = leading_status();
    status["network"][member] = value;
    const auto view = mirl::song_control::read_state(status);
    EXPECT_EQ(view["enabled"], false) << member;
    EXPECT_EQ(view["songs"], Value::array()) << member;
    // The proof is filled even when choosing is off, which lets prepare_song_control tell a
    // follower from an outdated choice.
    EXPECT_EQ(view["proof"]["set"], "set-1") << member;
  }
  // Missing members become null, and a current that is no string is copied into the proof as it
  // is.
  const auto bare = mirl::song_control::read_state(Value{{"current", 3}});
  EXPECT_EQ(bare["enabled"], false);
  EXPECT_EQ(bare["current_index"], nullptr);
  EXPECT_EQ(bare["proof"],
            (Value{{"digest", nullptr}, {"leader", nullptr}, {"set", nullptr}, {"current", 3}, {"index", nullptr}}));
}

// The proof is taken from the status passed here, so pairing the result with a status that has
// moved on gives an outdated choice.
Value choice(const Value& status, const std::string& action, Value id, Value index) {
  return Value{{"action", action},
               {"id", std::move(id)},
               {"index", std::move(index)},
               {"proof", mirl::song_control::read_state(status)["proof"]}};
}

TEST(MirlSongControlProposal, AChoiceNamesTheEntryAtItsPlace) {
  const auto status = leading_status();
  const auto second_a = mirl::song_control::prepare_song_control(status, choice(status, "song", "A", 2));
  ASSERT_TRUE(second_a);
  EXPECT_EQ(second_a->path, "song/select");
  EXPECT_EQ(second_a->body, (Value{{"id", "A"}, {"index", 2}}));
  EXPECT_EQ(second_a->summary, "Nummer kiezen: Alfa");
  EXPECT_EQ(mirl::song_control::prepare_song_control(status, choice(status, "song", "B", 1))->summary,
            "Nummer kiezen: Nummer");
  // Place 1 holds B, so a song that is in the list is still refused at another song's place.
  EXPECT_EQ(mirl::song_control::prepare_song_control(status, choice(status, "song", "A", 1)).error().message,
            "Nummer staat niet op deze plek in de actieve zezododa");
}

TEST(MirlSongControlProposal, RefusalsInTheirOrder) {
  const auto status = leading_status();
  // Holds a proof with index 1, which no longer matches moved, where the index is 2.
  auto old = choice(status, "song", "A", 0);
  auto moved = status;
  moved["current_index"] = 2;
  auto fifth = choice(status, "song", "A", 0);
  fifth["extra"] = 1;
  // Following changes none of the proof's members, so old still matches and the refusal comes from
  // the leader check.
  auto follower = status;
  follower["network"]["follow"] = "dev-2";
  // A step needs an empty id and a null index. A choice with one member too many gets the same
  // answer as an outdated proof.
  const std::pair<Value, std::string> cases[] = {
      {Value::array(), "Ongeldige nummerkeuze"},
      {fifth, "Nummerlijst of leider veranderd; kies opnieuw"},
      {choice(status, "next", "", 3), "Ongeldige nummerstap"},
      {choice(status, "next", "A", nullptr), "Ongeldige nummerstap"},
      {choice(status, "jump", "", nullptr), "Ongeldige nummerstap"},
  };
  for (const auto& [input, message] : cases)
    EXPECT_EQ(mirl::song_control::prepare_song_control(status, input).error().message, message) << input;
  EXPECT_EQ(mirl::song_control::prepare_song_control(moved, old).error().message,
            "Nummerlijst of leider veranderd; kies opnieuw");
  EXPECT_EQ(mirl::song_control::prepare_song_control(follower, old).error().message,
            "Alleen het leidende toestel kan hier nummers kiezen");
}

TEST(MirlSongControlProposal, ASwipeBecomesANavigationStep) {
  auto status = leading_status();
  status["songs"] = Value::array({{{"id", "A"}, {"title", "Alfa"}}, {{"id", "B"}, {"title", "Beta"}}});
  // The step starts at current_index 1 and lands on place 2, the second A, and the body has the
  // same form as for a direct choice.
  const auto next = mirl::song_control::prepare_song_control(status, choice(status, "next", "", nullptr));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, (Value{{"id", "A"}, {"index", 2}}));
  EXPECT_EQ(next->summary, "Nummer kiezen: Alfa");
}

}  // namespace
