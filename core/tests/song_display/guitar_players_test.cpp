#include "core/song_display/guitar_players.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/tests/helpers.hpp"
#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::field_of;
using testing::parsed;
using testing::repeat;

json::Value drop_setup() {
  return parsed(R"({"instrument":"Les Paul","base_tuning":"E","target_tuning":"D","pedal":"Drop","notes":"Solo"})");
}

json::Value player() {
  json::Value p = parsed(R"({"instrument":"Strat","tuning":"E","pedal":"Wah","notes":"Capo 2"})");
  p["drop"] = drop_setup();
  return p;
}

std::string players_of(const json::Value& record) {
  return json::canonical_text(guitar_players(field_of("divadi.guitar.v1", record)));
}

// Each player gets its own and its drop set-up's labels; entries and their
// members are written in byte order of their names.
TEST(GuitarPlayers, TwoPlayers) {
  json::Value plain = player();
  plain.erase("drop");
  const json::Value record = {{"players", {{"Bo", plain}, {"Anna", player()}}}};
  EXPECT_EQ(players_of(record),
            R"({"Anna":{"drop":{"label":"Les Paul · Basis: E · Naar: D · Solo","pedal":"Drop"},)"
            R"("switch":{"label":"Strat · E · Capo 2","pedal":"Wah"}},)"
            R"("Bo":{"drop":{"label":"","pedal":""},"switch":{"label":"Strat · E · Capo 2","pedal":"Wah"}}})");
}

struct PlayerCase {
  const char* what;
  std::function<void(json::Value&)> change;  // of player() before it is added
  bool kept;
};

// Each check of a player; a player that fails one is left out.
TEST(GuitarPlayers, PlayerChecks) {
  const PlayerCase cases[] = {
      {"valid", [](json::Value&) {}, true},
      {"further member", [](json::Value& p) { p["colour"] = "red"; }, false},
      {"missing notes", [](json::Value& p) { p.erase("notes"); }, false},
      {"pedal not a text", [](json::Value& p) { p["pedal"] = 1; }, false},
      {"empty texts",
       [](json::Value& p) {
         p["instrument"] = "";
         p["notes"] = "";
       },
       true},
      {"notes of 1600 bytes", [](json::Value& p) { p["notes"] = repeat("\xc3\xa9", 800); }, true},
      {"notes of 1601 bytes", [](json::Value& p) { p["notes"] = repeat("\xc3\xa9", 800) + "x"; }, false},
      {"line feed in instrument", [](json::Value& p) { p["instrument"] = "Strat\nblack"; }, true},
      {"tab in notes", [](json::Value& p) { p["notes"] = "a\tb"; }, false},
      {"carriage return in tuning", [](json::Value& p) { p["tuning"] = "E\r\n"; }, false},
      {"C1 control in pedal", [](json::Value& p) { p["pedal"] = "Wah\xc2\x85"; }, false},
      {"drop null", [](json::Value& p) { p["drop"] = nullptr; }, false},
      {"drop text", [](json::Value& p) { p["drop"] = "Les Paul"; }, false},
      {"drop with sixth member", [](json::Value& p) { p["drop"]["tuning"] = "E"; }, false},
      {"drop without notes", [](json::Value& p) { p["drop"].erase("notes"); }, false},
      {"drop text not a text", [](json::Value& p) { p["drop"]["base_tuning"] = 6; }, false},
      {"drop notes with line feed", [](json::Value& p) { p["drop"]["notes"] = "a\nb"; }, true},
      {"drop instrument with line feed", [](json::Value& p) { p["drop"]["instrument"] = "Les\nPaul"; }, false},
      {"drop text of 1601 bytes", [](json::Value& p) { p["drop"]["pedal"] = repeat("x", 1601); }, false},
      {"drop texts empty",
       [](json::Value& p) {
         p["drop"]["target_tuning"] = "";
         p["drop"]["notes"] = "";
       },
       true},
      {"array form",
       [](json::Value& p) {
         p = json::Value::array({"Strat", "E", "Wah", "Capo 2"});
       },
       false},
  };
  for (const auto& c : cases) {
    json::Value p = player();
    c.change(p);
    json::Object map;
    add_player(map, "Anna", p);
    EXPECT_EQ(map.size(), c.kept ? 1u : 0u) << c.what;
  }
}

// A name is not blank, at most 80 characters and free of control characters;
// it is stored as written.
TEST(GuitarPlayers, NameChecks) {
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {repeat("\xc3\xa9", 80), true},   {repeat("a", 81), false}, {" Anna ", true},        {"", false},
      {" \xc2\xa0\xe2\x80\x83", false}, {"An\nna", false},        {"An\xc2\x9fna", false},
  };
  for (const auto& c : cases) {
    json::Object map;
    add_player(map, c.name, player());
    EXPECT_EQ(map.size(), c.kept ? 1u : 0u) << c.name;
    if (c.kept) {
      EXPECT_TRUE(map.contains(c.name)) << c.name;
    }
  }
}

// An entry for a name already in the map replaces it.
TEST(GuitarPlayers, LaterEntryReplaces) {
  json::Object map;
  add_player(map, "Anna", player());
  json::Value other = player();
  other["instrument"] = "Tele";
  add_player(map, "Anna", other);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map["Anna"]["switch"]["label"], "Tele · E · Capo 2");
}

// The drop label shows only when instrument, both tunings and pedal say
// something; empty notes just drop out of it. Line feeds leave the labels.
TEST(GuitarPlayers, DropAndSwitchLabels) {
  const struct {
    const char* what;
    std::function<void(json::Value&)> change;
    std::string drop;     // canonical text of the entry's `drop`
    std::string switch_;  // and of its `switch`
  } cases[] = {
      {"empty target tuning", [](json::Value& p) { p["drop"]["target_tuning"] = ""; }, R"({"label":"","pedal":""})",
       R"({"label":"Strat · E · Capo 2","pedal":"Wah"})"},
      {"blank pedal", [](json::Value& p) { p["drop"]["pedal"] = " \xe3\x80\x80"; }, R"({"label":"","pedal":""})",
       R"({"label":"Strat · E · Capo 2","pedal":"Wah"})"},
      {"empty notes", [](json::Value& p) { p["drop"]["notes"] = ""; },
       R"({"label":"Les Paul · Basis: E · Naar: D","pedal":"Drop"})",
       R"({"label":"Strat · E · Capo 2","pedal":"Wah"})"},
      {"line feeds removed",
       [](json::Value& p) {
         p["instrument"] = "Strat\nblack";
         p["notes"] = "";
         p["pedal"] = "W\nah";
         p["drop"]["notes"] = "So\nlo";
       },
       R"({"label":"Les Paul · Basis: E · Naar: D · Solo","pedal":"Drop"})",
       R"({"label":"Stratblack · E","pedal":"Wah"})"},
  };
  for (const auto& c : cases) {
    json::Value p = player();
    c.change(p);
    json::Object map;
    add_player(map, "Anna", p);
    ASSERT_EQ(map.size(), 1u) << c.what;
    EXPECT_EQ(json::canonical_text(map["Anna"]["drop"]), c.drop) << c.what;
    EXPECT_EQ(json::canonical_text(map["Anna"]["switch"]), c.switch_) << c.what;
  }
}

// The player form decides whenever `players` is an object: more than two
// members empty the map, and the flat form is never used beside it.
TEST(GuitarPlayers, PlayerFormDecides) {
  json::Value broken = player();
  broken.erase("tuning");
  const json::Value flat = {
      {"member", "Bo"}, {"instrument", "Strat"}, {"tuning", "E"}, {"pedal", "Wah"}, {"notes", ""}};
  const struct {
    const char* what;
    json::Value players;
    std::string names;  // the map's names, joined by ","
  } cases[] = {
      {"three members, two valid", {{"Anna", player()}, {"Bo", player()}, {"Cas", broken}}, ""},
      {"three valid members", {{"Anna", player()}, {"Bo", player()}, {"Cas", player()}}, ""},
      {"two members, one failing", {{"Anna", player()}, {"Cas", broken}}, "Anna"},
      {"empty object", json::Value::object(), ""},
      {"all failing", {{"Cas", broken}}, ""},
      {"array beside the flat form", json::Value::array({player()}), "Bo"},
      {"null beside the flat form", nullptr, "Bo"},
  };
  for (const auto& c : cases) {
    json::Value record = flat;
    record["players"] = c.players;
    const json::Value map = guitar_players(field_of("divadi.guitar.v1", record));
    std::string names;
    for (const auto& [name, entry] : map.get_ref<const json::Object&>()) names += (names.empty() ? "" : ",") + name;
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// The flat form is one player with no drop set-up; it must pass the same
// checks, so a flat form without notes gives no entry.
TEST(GuitarPlayers, FlatForm) {
  const json::Value record = {
      {"member", " Bo"}, {"instrument", "Strat"}, {"tuning", "E"}, {"pedal", "Wah"}, {"notes", ""}};
  EXPECT_EQ(players_of(record),
            R"({" Bo":{"drop":{"label":"","pedal":""},"switch":{"label":"Strat · E","pedal":"Wah"}}})");
  for (const char* change : {"notes", "pedal"}) {
    json::Value without = record;
    without.erase(change);
    EXPECT_EQ(players_of(without), "{}") << change;
  }
  json::Value with_drop = record;
  with_drop["drop"] = drop_setup();
  EXPECT_EQ(players_of(with_drop), players_of(record));
  json::Value blank = record;
  blank["member"] = "   ";
  EXPECT_EQ(players_of(blank), "{}");
}

// No record, an unreadable one, one that is no object and an intro
// recording give the empty map.
TEST(GuitarPlayers, EmptyMap) {
  const json::Value intro = {{"intro", true}, {"players", {{"Anna", player()}}}};
  EXPECT_EQ(players_of(intro), "{}");
  EXPECT_EQ(json::canonical_text(guitar_players({})), "{}");
  for (const char* text : {"{", R"([{"Anna":{}}])", "null"})
    EXPECT_EQ(json::canonical_text(guitar_players({{"divadi.guitar.v1", text}})), "{}") << text;
  json::Value text_intro = {{"intro", "true"}, {"players", {{"Anna", player()}}}};
  EXPECT_NE(players_of(text_intro), "{}");
}

}  // namespace
}  // namespace core::song_display
