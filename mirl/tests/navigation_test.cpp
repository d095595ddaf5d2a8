/*
 * Checks how a tool name and its input are turned, against a status snapshot, into an action with
 * a path, a body and a Dutch summary, or into a refusal message. The tests start from the same
 * five songs and two sets and change one member at a time. Nothing is sent: the returned action or
 * error is the whole outcome, and the refusal texts are compared exactly.
 */
#include "mirl/setlist/navigation.hpp"

#include <gtest/gtest.h>

namespace {

using core::json::Value;

// Song s2 has no title and set-b has a number for a name, which the summary and refusal tests rely
// on. There is no current_index either; a test that needs a position adds it.
Value status() {
  return Value{
      {"network", {{"following_live", false}}},
      {"songs", Value::array({{{"id", "s1"}, {"title", "Een"}},
                              {{"id", "s2"}},
                              {{"id", "s3"}, {"title", "Drie"}},
                              {{"id", "s4"}, {"title", "Vier"}},
                              {{"id", "s5"}, {"title", "Vijf"}}})},
      {"sets", Value::array({{{"id", "set-a"}, {"name", "Bruiloft"}}, {{"id", "set-b"}, {"name", 3}}})},
      {"playback_songs", Value::array({"s1", "s2", "s3", "s4", "s5"})},
  };
}

Value navigation(const std::string& action, const std::string& id) {
  return Value{{"action", action}, {"id", id}, {"reason", "Op verzoek"}};
}

TEST(MirlSetlistNavigation, StepsWrapAroundThePlayOrder) {
  struct Case {
    Value current;
    std::string action;
    std::int64_t target;
  };
  // The play order has indices 0 to 4, so next from 4 wraps to 0 and previous from 0 wraps to 4.
  // Without a usable position, next starts at 0 and previous at 4. The text "2" counts as no
  // position, while the number 2 steps to 3.
  const Case cases[] = {{4, "next", 0},           {0, "previous", 4}, {nullptr, "next", 0},
                        {nullptr, "previous", 4}, {"2", "next", 0},   {2, "next", 3}};
  for (const auto& c : cases) {
    auto s = status();
    // Null in the table means the member is left out, so those rows test a missing index.
    if (!c.current.is_null()) s["current_index"] = c.current;
    const auto action = mirl::setlist::prepare_navigation(s, "setlist_navigation", navigation(c.action, ""));
    ASSERT_TRUE(action) << c.current << c.action;
    EXPECT_EQ(action->path, "song/select");
    EXPECT_EQ(action->body["index"], c.target) << c.current << c.action;
    // Song ids run one ahead of the indices: target 3 is s4.
    EXPECT_EQ(action->body["id"], "s" + std::to_string(c.target + 1));
  }
  auto s = status();
  // Next from 0 lands on s2, whose missing title shows as a question mark.
  s["current_index"] = 0;
  EXPECT_EQ(mirl::setlist::prepare_navigation(s, "setlist_navigation", navigation("next", ""))->summary,
            "Nummer kiezen: ?");
}

TEST(MirlSetlistNavigation, SetsSongsSyncAndFollowing) {
  // An empty id is a valid choice for a set and stands for all songs; it is passed on as an empty
  // id.
  const auto all = mirl::setlist::prepare_navigation(status(), "setlist_navigation", navigation("set", ""));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->path, "set/select");
  EXPECT_EQ(all->body, (Value{{"id", ""}}));
  EXPECT_EQ(all->summary, "Zezododa kiezen: Alle nummers");
  EXPECT_EQ(mirl::setlist::prepare_navigation(status(), "setlist_navigation", navigation("set", "set-a"))->summary,
            "Zezododa kiezen: Bruiloft");
  const auto song = mirl::setlist::prepare_navigation(status(), "setlist_navigation", navigation("song", "s3"));
  // A song chosen by id carries no index, unlike a next or previous step, whose body has both.
  EXPECT_EQ(song->body, (Value{{"id", "s3"}}));
  EXPECT_EQ(song->summary, "Nummer kiezen: Drie");

  const auto sync = mirl::setlist::prepare_navigation(status(), "sync_now", Value::object());
  EXPECT_EQ(sync->path, "sync/now");
  EXPECT_EQ(sync->summary, "Synchronisatie aanvragen op Zezododa");
  const Value follow{{"enabled", false}, {"reason", "Zelf sturen"}};
  const auto following = mirl::setlist::prepare_navigation(status(), "follow_song", follow);
  EXPECT_EQ(following->path, "follow_song");
  // The input goes through whole, reason included, where the set and song bodies drop the reason.
  EXPECT_EQ(following->body, follow);
  EXPECT_EQ(following->summary, "Nummer volgen: false");
}

TEST(MirlSetlistNavigation, WhileFollowingLiveOnlyNavigationIsRefused) {
  // Live following blocks setlist_navigation, but follow_song must still pass, since that is the
  // way to stop following.
  auto live = status();
  live["network"]["following_live"] = true;
  EXPECT_EQ(mirl::setlist::prepare_navigation(live, "setlist_navigation", navigation("song", "s1")).error().message,
            "Dit toestel volgt live; stop eerst volgen met een apart bevestigd voorstel");
  EXPECT_TRUE(mirl::setlist::prepare_navigation(live, "sync_now", Value::object()));
  EXPECT_TRUE(mirl::setlist::prepare_navigation(live, "follow_song", Value{{"enabled", true}, {"reason", "x"}}));
}

TEST(MirlSetlistNavigation, Refusals) {
  auto no_songs = status();
  no_songs.erase("songs");
  auto empty_order = status();
  empty_order["playback_songs"] = Value::array();
  auto unknown_entry = status();
  unknown_entry["playback_songs"] = Value::array({"s9"});
  // Keeps the three expected members but takes an action of another JSON type, so that the refusal
  // comes from the action and not from the shape.
  auto three = [](Value action) { return Value{{"action", std::move(action)}, {"id", ""}, {"reason", "r"}}; };
  struct Case {
    Value state;
    std::string tool;
    Value input;
    std::string message;
  };
  // Shape faults are reported before faults in the choice. An input with two members fails on
  // shape, while three members with "step" in place of "action" get as far as the choice. Reasons
  // that are blank, hold a tab or have 301 characters are refused. Set-b is in the list, yet its
  // numeric name makes it count as missing, just like set-z. A next step must have an empty id.
  const Case cases[] = {
      {status(), "setlist_navigation", Value::array(), "Ongeldige actie"},
      {status(), "seek", Value::object(), "Ongeldige Zezododa-actie"},
      {status(), "sync_now", Value{{"now", true}}, "Ongeldige Zezododa-actie"},
      {status(), "follow_song", Value{{"enabled", true}, {"reason", " \n "}}, "Ongeldige Zezododa-actie"},
      {status(), "follow_song", Value{{"enabled", true}, {"reason", std::string(301, 'r')}},
       "Ongeldige Zezododa-actie"},
      {status(), "follow_song", Value{{"enabled", true}, {"reason", "a\tb"}}, "Ongeldige Zezododa-actie"},
      {status(), "follow_song", Value{{"enabled", "ja"}, {"reason", "r"}}, "Ongeldige Zezododa-actie"},
      {status(), "setlist_navigation", Value{{"action", "song"}, {"id", "s1"}}, "Ongeldige Zezododa-actie"},
      {status(), "setlist_navigation", Value{{"action", "song"}, {"id", 1}, {"reason", "r"}},
       "Ongeldige Zezododa-actie"},
      {no_songs, "setlist_navigation", navigation("song", "s1"), "Bibliotheek nog niet klaar"},
      {status(), "setlist_navigation", navigation("set", "set-b"), "Zezododa ontbreekt"},
      {status(), "setlist_navigation", navigation("set", "set-z"), "Zezododa ontbreekt"},
      {status(), "setlist_navigation", navigation("song", "s9"), "Nummer ontbreekt"},
      {empty_order, "setlist_navigation", navigation("next", ""), "Deze lijst is leeg"},
      {unknown_entry, "setlist_navigation", navigation("next", ""), "Volgend nummer ontbreekt"},
      {status(), "setlist_navigation", navigation("next", "s1"), "Ongeldige nummerkeuze"},
      {status(), "setlist_navigation", three(7), "Ongeldige nummerkeuze"},
      {status(), "setlist_navigation", Value{{"step", "next"}, {"id", ""}, {"reason", "r"}}, "Ongeldige nummerkeuze"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mirl::setlist::prepare_navigation(c.state, c.tool, c.input).error().message, c.message) << c.input;
  // The longest accepted reason, one character below the refused 301.
  EXPECT_TRUE(mirl::setlist::prepare_navigation(status(), "follow_song",
                                                Value{{"enabled", true}, {"reason", std::string(300, 'r')}}));
}

}  // namespace
