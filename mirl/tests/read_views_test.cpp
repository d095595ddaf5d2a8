/*
 * Checks the read answers built from a status snapshot: the app status, the setlist scopes and the
 * agenda. A call passes through three stages: the library must be ready, then tool and input must
 * match, then the answer is assembled. The current time is an argument, so the agenda window is
 * the same on each run. Refusals are told apart by their text, which shows the stage that stopped
 * the call.
 */
#include "mirl/setlist/views/read_views.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirl::setlist {
namespace {

using core::json::Value;

constexpr std::int64_t now = 1'780'000'000;  // 2026-05-28T20:26:40Z
// Refusal for an unknown tool or a wrong input shape; the next text is for a read_setlist input
// with one member that names no known scope.
constexpr std::string_view unknown_read = "Onbekende Zezododa-leesfunctie";
constexpr std::string_view unknown_scope = "Onbekende zezododaweergave";

// The members "extra" and "x" are there to be dropped from summaries. The artist is null in s1 and
// absent in s2, which the answers must keep apart.
Value status() {
  return Value{{"songs", Value::array({Value{{"id", "s1"}, {"title", "Een"}, {"artist", nullptr}, {"extra", 1}},
                                       Value{{"id", "s2"}, {"title", "Twee"}}})},
               {"sets", Value::array({Value{{"id", "l1"}, {"name", "Avond"}, {"songs", {"s2", "s1"}}, {"x", 2}}})},
               {"current", "s2"},
               {"active_set", "l1"},
               {"current_index", 0},
               {"playback_songs", {"s2", "s1"}},
               {"identity", {{"name", "Podium"}}},
               {"network", {{"following_live", false}}},
               {"output", {{"armed", true}, {"eligible", false}}}};
}

// Turns success into "ok", so accepted and refused inputs fit in one table.
std::string message(const core::Result<Value>& result) { return result ? "ok" : result.error().message; }

// Readiness comes first for every tool; then each tool takes only its one
// input shape.
TEST(ReadViews, ReadinessThenInputShapes) {
  Value no_sets = status();
  no_sets.erase("sets");
  EXPECT_EQ(message(read_views_at(Value::object(), "app_status", Value::object(), now)), "Bibliotheek nog niet klaar");
  // Even an unknown tool with null input gets the readiness message, which shows that readiness is
  // checked first.
  EXPECT_EQ(message(read_views_at(Value::object(), "nope", Value(), now)), "Bibliotheek nog niet klaar");
  // With songs present and sets missing, the message names the sets instead.
  EXPECT_EQ(message(read_views_at(no_sets, "read_agenda", Value{{"days", 1}}, now)), "Zezododaen nog niet klaar");

  struct Case {
    std::string tool;
    Value input;
    std::string_view expected;
  };
  // Days run from 1 to 120, both included, and must be stored as an integer: 7.0 is refused
  // although its value is whole. A single member under the wrong name, "bereik", passes the shape
  // check and fails on the scope, while a second member fails on the shape. Tool names are
  // case-sensitive.
  const Case cases[] = {
      {"app_status", Value::object(), "ok"},
      {"app_status", Value(), unknown_read},
      {"app_status", Value{{"a", 1}}, unknown_read},
      {"read_setlist", Value{{"scope", "huidige_zezododa"}}, "ok"},
      {"read_setlist", Value{{"scope", "huidige_zezododa"}, {"x", 1}}, unknown_read},
      {"read_setlist", Value::object(), unknown_read},
      {"read_setlist", Value{{"scope", "andere"}}, unknown_scope},
      {"read_setlist", Value{{"scope", 3}}, unknown_scope},
      {"read_setlist", Value{{"bereik", "huidig_nummer"}}, unknown_scope},
      {"read_agenda", Value{{"days", 1}}, "ok"},
      {"read_agenda", Value{{"days", 120}}, "ok"},
      {"read_agenda", Value{{"days", 0}}, unknown_read},
      {"read_agenda", Value{{"days", 121}}, unknown_read},
      {"read_agenda", Value{{"days", -1}}, unknown_read},
      {"read_agenda", Value{{"days", 7.0}}, unknown_read},
      {"read_agenda", Value{{"days", "7"}}, unknown_read},
      {"read_agenda", Value{{"days", 7}, {"x", 1}}, unknown_read},
      {"App_status", Value::object(), unknown_read},
  };
  for (const auto& c : cases)
    EXPECT_EQ(message(read_views_at(status(), c.tool, c.input, now)), c.expected) << c.tool << " " << c.input.dump();
}

// The status answer copies its nine members, null for what the status lacks.
TEST(ReadViews, AppStatusCopiesItsMembers) {
  const auto full = read_views_at(status(), "app_status", Value::object(), now);
  // App and source are fixed texts, not taken from the status. The other members come partly from
  // nested objects, such as device from the name in identity; private_browse is null because
  // network lacks it.
  EXPECT_EQ(*full, (Value{{"app", "Zezododa"},
                          {"source", "app_state"},
                          {"device", "Podium"},
                          {"current", "s2"},
                          {"active_set", "l1"},
                          {"follows_live", false},
                          {"private_browse", nullptr},
                          {"output_armed", true},
                          {"output_eligible", false}}));
  // Identity is a text here instead of an object, so device becomes null and the call still
  // succeeds. The answer keeps its nine members even when the status has almost nothing to fill
  // them.
  const Value bare = {{"songs", Value::array()}, {"sets", Value::array()}, {"identity", "Podium"}};
  const auto empty = read_views_at(bare, "app_status", Value::object(), now);
  EXPECT_EQ(empty->size(), 9u);
  EXPECT_TRUE((*empty)["device"].is_null());
}

// Summaries keep only the listed members that the record has (a null one
// stays null); the set keeps its song ids unresolved.
TEST(ReadViews, ScopesSummariseRecords) {
  const auto current = read_views_at(status(), "read_setlist", Value{{"scope", "huidige_zezododa"}}, now);
  EXPECT_EQ((*current)["set"], (Value{{"id", "l1"}, {"name", "Avond"}, {"songs", {"s2", "s1"}}}));
  // Songs come in library order, s1 first, although the set plays s2 first; playback_songs carries
  // the play order.
  EXPECT_EQ((*current)["songs"][0], (Value{{"id", "s1"}, {"title", "Een"}, {"artist", nullptr}}));
  EXPECT_FALSE((*current)["songs"][1].contains("artist"));
  EXPECT_EQ((*current)["playback_songs"], (Value{"s2", "s1"}));

  Value no_active = status();
  // Without an active set the answer has a null set but still lists both songs.
  no_active["active_set"] = nullptr;
  const auto unset = read_views_at(no_active, "read_setlist", Value{{"scope", "huidige_zezododa"}}, now);
  EXPECT_TRUE((*unset)["set"].is_null());
  EXPECT_EQ((*unset)["songs"].size(), 2u);

  const auto song = read_views_at(status(), "read_setlist", Value{{"scope", "huidig_nummer"}}, now);
  // The current id s2 is resolved to its song summary, while the active set stays a bare id.
  EXPECT_EQ(*song, (Value{{"song", {{"id", "s2"}, {"title", "Twee"}}}, {"current_index", 0}, {"active_set", "l1"}}));
  const auto all = read_views_at(status(), "read_setlist", Value{{"scope", "alle_zezododaen"}}, now);
  EXPECT_EQ((*all)["sets"].size(), 1u);
  EXPECT_EQ((*all)["songs"].size(), 2u);
}

// Takes any JSON value as agenda, so a test can also pass one that is not a list.
Value with_agenda(const Value& agenda) {
  Value state = status();
  state["agenda"] = agenda;
  state["agenda_configured"] = true;
  return state;
}

// Lists the event ids in answer order, with "-" for an event whose id is missing or not text.
std::vector<std::string> ids(const core::Result<Value>& answer) {
  std::vector<std::string> out;
  for (const Value& event : (*answer)["events"]) {
    const std::string* id = core::json::text_member(event, "id");
    out.push_back(id != nullptr ? *id : "-");
  }
  return out;
}

// The window takes both bounds, an end defaulting to the start, bare dates
// at midnight UTC, and leaves unreadable starts out.
TEST(ReadViews, AgendaWindow) {
  // With one day the window runs from 28 May 20:26:40Z to 29 May 20:26:40Z. An event ending
  // exactly at now stays, one ending a second earlier goes; the same second decides at the
  // horizon. The offset entry starts at 21:00:00.75Z. The bare date "today" has no end, so it
  // ended at midnight and is left out despite all_day; with the next day as its end it stays. An
  // unreadable end does not drop an event, an unreadable start does.
  const Value agenda = Value::array({
      Value{{"id", "ends-now"}, {"start", "2026-05-28T19:00:00Z"}, {"end", "2026-05-28T20:26:40Z"}},
      Value{{"id", "ended"}, {"start", "2026-05-28T19:00:00Z"}, {"end", "2026-05-28T20:26:39Z"}},
      Value{{"id", "at-horizon"}, {"start", "2026-05-29T20:26:40Z"}},
      Value{{"id", "past-horizon"}, {"start", "2026-05-29T20:26:41Z"}},
      Value{{"id", "offset"}, {"start", "2026-05-28 23:00:00.75+02:00"}},
      Value{{"id", "today"}, {"start", "2026-05-28"}, {"all_day", true}},
      Value{{"id", "today-to-tomorrow"}, {"start", "2026-05-28"}, {"end", "2026-05-29"}, {"cancelled", true}},
      Value{{"id", "bad-end"}, {"start", "2026-05-29T08:00:00Z"}, {"end", "later"}},
      Value{{"id", "bad-start"}, {"start", "28-05-2026"}},
      Value{{"id", "no-start"}},
      Value("not an object"),
  });
  const auto answer = read_views_at(with_agenda(agenda), "read_agenda", Value{{"days", 1}}, now);
  EXPECT_EQ(ids(answer),
            (std::vector<std::string>{"today-to-tomorrow", "ends-now", "offset", "bad-end", "at-horizon"}));
  // Cancelled events are not filtered out; the flag is passed on for the reader to see.
  EXPECT_EQ((*answer)["events"][0]["cancelled"], true);
  EXPECT_EQ((*answer)["configured"], true);
  EXPECT_TRUE((*answer)["refreshed_at"].is_null());
  EXPECT_EQ((*answer)["note"], "Maximaal 60 afspraken binnen de gevraagde periode; controleer de actualiteit.");

  // An agenda that is not a list gives an empty answer with the usual note, not an error.
  const auto none = read_views_at(with_agenda(Value("x")), "read_agenda", Value{{"days", 1}}, now);
  EXPECT_EQ((*none)["events"], Value::array());
  EXPECT_EQ((*none)["note"], (*answer)["note"]);
}

// Equal starts go by text id, a missing id first; 61 appointments give the
// 60 earliest.
TEST(ReadViews, AgendaOrderAndLimit) {
  Value agenda = Value::array();
  agenda.push_back(Value{{"id", "b"}, {"start", "2026-05-29T10:00:00Z"}});
  agenda.push_back(Value{{"id", "ab"}, {"start", "2026-05-29T10:00:00Z"}});
  agenda.push_back(Value{{"id", "a"}, {"start", "2026-05-29T10:00:00Z"}});
  // A numeric id counts as missing and so sorts first. The entries are added in reverse, so
  // keeping the insertion order would fail the test.
  agenda.push_back(Value{{"id", 9}, {"start", "2026-05-29T10:00:00Z"}});
  const auto tied = read_views_at(with_agenda(agenda), "read_agenda", Value{{"days", 2}}, now);
  EXPECT_EQ(ids(tied), (std::vector<std::string>{"-", "a", "ab", "b"}));

  Value many = Value::array();
  // One event an hour, latest first: i = 60 gives 3 June 12:00 and i = 0 gives 1 June 00:00.
  // Cutting to 60 before sorting would lose "0" instead of "60". The 30 days reach 27 June, so the
  // horizon removes none of them.
  for (int i = 60; i >= 0; --i) {
    char start[32];
    std::snprintf(start, sizeof start, "2026-06-%02dT%02d:00:00Z", 1 + i / 24, i % 24);
    many.push_back(Value{{"id", std::to_string(i)}, {"start", start}});
  }
  const auto limited = read_views_at(with_agenda(many), "read_agenda", Value{{"days", 30}}, now);
  const auto listed = ids(limited);
  ASSERT_EQ(listed.size(), 60u);
  EXPECT_EQ(listed.front(), "0");
  EXPECT_EQ(listed.back(), "59");
}

}  // namespace
}  // namespace mirl::setlist
