#include "core/actions/timing_actions.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::set_id;
using testing::song_id;

json::Value plan(std::uint64_t seconds, std::uint64_t defaulted, std::uint64_t from, std::uint64_t until) {
  return {{"defaulted", defaulted}, {"from", from}, {"seconds", seconds}, {"unknown", 0}, {"until", until}};
}

// Songs A 180 s, B 200 s, C without a duration, D 240 s, E 100 s, and song 6
// in conflict. Set list 1 plays A to E with a 900 s set break before D (10 s
// between songs, 150 s by default); set list 2 is in conflict; set list 3
// names song 6.
class SetTiming : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const records::Song& s : testing::timed_songs()) show.put(s);
    const records::Song conflicted = testing::song(6, "F");
    show.put(conflicted);
    show.fork(records::song_item_key(conflicted), records::song_to_value(conflicted),
              records::song_to_value(testing::song(6, "G")));

    records::Setlist first = testing::setlist(set_id(1), {song_id(1), song_id(2), song_id(3), song_id(4), song_id(5)});
    first.breaks = {{3, "set", "Set 2", 900, false, {}, {}}};
    first.timing = {10, 2, 150, {}, {}};
    show.put(first);
    const records::Setlist second = testing::setlist(set_id(2), {song_id(1)});
    show.put(second);
    const std::string key = std::string(records::setlist_key_prefix) + second.id;
    show.fork(key, records::setlist_to_value(second), records::setlist_to_value(testing::setlist(set_id(2), {})));
    show.put(testing::setlist(set_id(3), {song_id(1), song_id(6)}));
  }

  testing::LiveFixture show;
};

// The three plans of a set list: the whole of it, the rest from `from`, and
// the block from `from` up to the next set break.
TEST_F(SetTiming, PlanHasTotalRemainderAndBlock) {
  const auto reply = show.run("set/plan", {{"id", set_id(1)}, {"from", 1}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(
      *reply,
      (json::Value{{"block", plan(360, 1, 1, 3)}, {"remaining", plan(1610, 1, 1, 5)}, {"total", plan(1800, 1, 0, 5)}}));
}

// A set list being edited is measured as sent, before any stored one.
TEST_F(SetTiming, PlanOfADraft) {
  records::Setlist draft = testing::setlist(set_id(9), {song_id(1), song_id(2)});
  draft.timing.between_songs = 5;
  const auto reply = show.run("set/plan", {{"set", records::setlist_to_value(draft)}, {"id", set_id(1)}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ((*reply)["total"], plan(385, 0, 0, 2));

  for (const json::Value& bad : {json::Value("x"), json::Value{{"name", 5}}}) {
    const auto refused = show.run("set/plan", {{"set", bad}, {"id", set_id(1)}});
    ASSERT_FALSE(refused.ok()) << bad.dump();
    EXPECT_EQ(refused.error().message, "Setconcept ongeldig");
  }
}

// `set/duration` measures from 0 whatever `from` does not read as, and
// takes only a true boolean as `until_break`; `set/plan` refuses a `from`
// that does not read; both refuse a start past the end.
TEST_F(SetTiming, StartPositionRules) {
  using Expected = std::variant<std::uint64_t, const char*>;
  struct Case {
    const char* path;
    json::Value body;
    Expected expected;  // seconds, of `total` for set/plan
  };
  const auto with = [](json::Value members) {
    members["id"] = set_id(1);
    return members;
  };
  const Case cases[] = {
      {"set/duration", with(json::Value::object()), 1800u},
      {"set/duration", with({{"from", 3}}), 350u},
      {"set/duration", with({{"from", -1}}), 1800u},
      {"set/duration", with({{"from", 1.5}}), 1800u},
      {"set/duration", with({{"from", 3.0}}), 1800u},
      {"set/duration", with({{"from", "3"}}), 1800u},
      {"set/duration", with({{"from", nullptr}}), 1800u},
      {"set/duration", with({{"until_break", true}}), 550u},
      {"set/duration", with({{"until_break", "true"}}), 1800u},
      {"set/duration", with({{"until_break", 1}}), 1800u},
      {"set/duration", with({{"from", 6}}), "Ongeldige startpositie"},
      {"set/plan", with({{"from", -1}}), "Startpositie ongeldig"},
      {"set/plan", with({{"from", 1.5}}), "Startpositie ongeldig"},
      {"set/plan", with({{"from", "3"}}), "Startpositie ongeldig"},
      {"set/plan", with({{"from", nullptr}}), 1800u},
      {"set/plan", with({{"from", 6}}), "Ongeldige startpositie"},
  };
  for (const auto& c : cases) {
    const auto reply = show.run(c.path, c.body);
    if (const auto* message = std::get_if<const char*>(&c.expected)) {
      ASSERT_FALSE(reply.ok()) << c.path << " " << c.body.dump();
      EXPECT_EQ(reply.error().message, *message) << c.path << " " << c.body.dump();
      continue;
    }
    ASSERT_TRUE(reply.ok()) << c.path << " " << c.body.dump() << ": " << reply.error().message;
    const json::Value& seconds = std::string(c.path) == "set/plan" ? (*reply)["total"]["seconds"] : (*reply)["seconds"];
    EXPECT_EQ(seconds, std::get<std::uint64_t>(c.expected)) << c.path << " " << c.body.dump();
    if (std::string(c.path) == "set/plan") {
      EXPECT_EQ((*reply)["remaining"], (*reply)["total"]) << c.body.dump();
    } else {
      EXPECT_EQ(reply->size(), 1u);
    }
  }
}

// Set lists are found only when they read and are not in conflict; a song in
// conflict has no duration to count.
TEST_F(SetTiming, Lookups) {
  const json::Value unknown_sets[] = {json::Value::object(), {{"id", 1}}, {{"id", "onbekend"}}, {{"id", set_id(2)}}};
  for (const auto& body : unknown_sets) {
    EXPECT_EQ(show.run("set/duration", body).error().message, "Zezododa ontbreekt") << body.dump();
    EXPECT_EQ(show.run("set/plan", body).error().message, "Zezododa ontbreekt of heeft een conflict") << body.dump();
  }
  EXPECT_EQ(show.run("set/duration", {{"id", set_id(3)}}).error().message,
            "Duur onbekend: nummer ontbreekt of heeft een conflict");
}

}  // namespace
}  // namespace core
