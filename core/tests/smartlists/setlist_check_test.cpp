/*
 * Changes a valid fixed set list in one or more ways and checks which message spec_of_setlist
 * answers, or that it passes. The messages also pin the order of the steps: first the definition,
 * then the ban on hand-made order in a smart list, then positions and times, and last the record
 * itself. Several cases break two steps at once, so moving a step changes their message. Every
 * case starts from a new copy of the same three-song list.
 */
#include "core/smartlists/setlist_check.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "core/smartlists/smart_state.hpp"
#include "core/smartlists/spec.hpp"
#include "core/tests/helpers.hpp"

namespace core::smartlists {
namespace {

using core::testing::e_acute;
using core::testing::repeat;

// Each message below belongs to one step of the check, which is how a case shows the step that
// refused the set list.
constexpr const char* definition_message = "Ongeldige slimme-lijstfilters";
constexpr const char* smart_message =
    "Een slimme lijst heeft filters; maak een vaste kopie voor pauzes en volgordewijzigingen";
constexpr const char* positions_message = "Ongeldige setposities of tijden";
constexpr const char* record_message = "Zezododagegevens ongeldig";

// Pads the number to the 12 digits of the last UUID group: 7 becomes 000000000007. The number must
// not exceed 12 digits, because the subtraction is unsigned and would wrap.
std::string song_id(std::size_t i) {
  const std::string n = std::to_string(i);
  return "6f9619ff-8b86-d011-b42d-" + std::string(12 - n.size(), '0') + n;
}

// Ids count from 0, so n songs use 0 to n - 1 and song_id(n) is the next unused one.
std::vector<std::string> song_ids(std::size_t n) {
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < n; ++i) ids.push_back(song_id(i));
  return ids;
}

// Half open: from is included and to is not, so range(1, 300) holds 299 numbers.
std::vector<std::uint64_t> range(std::uint64_t from, std::uint64_t to) {
  std::vector<std::uint64_t> out;
  for (auto i = from; i < to; ++i) out.push_back(i);
  return out;
}

// A break that is valid in itself, lasting 900 seconds; only its position can make the record
// fail. The index names the song it comes before, and an index equal to the song count puts it
// after the last song.
records::SetBreak pause_at(std::uint64_t index) {
  return records::SetBreak{index, "pause", "Pauze", 900, false, std::nullopt, {}};
}

// A fixed set list of three songs.
records::Setlist three_songs() {
  records::Setlist s;
  s.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  s.name = "Zaterdag";
  s.songs = song_ids(3);
  return s;
}

// The default "{}" is a valid definition that leaves every setting at its default, so cases using
// it get past the definition step.
void make_smart(records::Setlist& s, std::string definition = "{}") {
  s.source_fields[std::string(spec_field)] = std::move(definition);
}

// Repeats one valid rule n times, so that only the number of rules can make the definition fail.
std::string spec_with_rules(std::size_t n) {
  Spec spec;
  spec.rules.assign(n, Rule{1, 1, "a"});
  return spec_to_json(spec);
}

struct Case {
  const char* what;
  // Edits the set list in place. It is a std::function because some cases capture at_limits while
  // others capture nothing.
  std::function<void(records::Setlist&)> change;
  const char* message;  // "" when the set list passes
};

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Built again for each case, so no change carries over to the next one.
    records::Setlist s = three_songs();
    c.change(s);
    const auto checked = spec_of_setlist(s);
    EXPECT_EQ(checked.ok() ? "" : checked.error().message, c.message) << c.what;
  }
}

// Every limit reached at once passes; one step beyond any of them fails.
TEST(SetlistCheck, Limits) {
  // The cases below call this first and then take one step over a single limit, which shows that
  // this step alone causes the failure.
  const auto at_limits = [](records::Setlist& s) {
    s.songs = song_ids(300);
    // Indexes run from 0 to 127 here, all within the 0 to 300 that 300 songs allow.
    for (std::uint64_t i = 0; i < 128; ++i) s.breaks.push_back(pause_at(i % 301));
    s.breaks.back().duration_seconds = 10800;
    // Linked positions start at 1, so 299 is the most that 300 songs can hold; completed positions
    // start at 0 and reach all 300.
    s.timing = records::Timing{10800, 10800, 10800, range(1, 300), range(0, 300)};
    // Accented letters, so that a limit counted in UTF-8 bytes instead of characters would fail
    // here.
    s.name = repeat(e_acute, 80);
  };
  expect_cases({
      {"at the limits", at_limits, ""},
      {"301 songs",
       [&](records::Setlist& s) {
         at_limits(s);
         // The ids so far are 0 to 299, so this adds a new song and no repeat. The positions
         // remain valid for 301 songs, which leaves the refusal to the record step.
         s.songs.push_back(song_id(300));
       },
       record_message},
      {"129 breaks",
       [&](records::Setlist& s) {
         at_limits(s);
         s.breaks.push_back(pause_at(0));
       },
       record_message},
      {"between_songs 10801",
       [&](records::Setlist& s) {
         at_limits(s);
         s.timing.between_songs = 10801;
       },
       positions_message},
      {"between_linked 10801",
       [&](records::Setlist& s) {
         at_limits(s);
         s.timing.between_linked = 10801;
       },
       positions_message},
      {"default_song 10801",
       [&](records::Setlist& s) {
         at_limits(s);
         s.timing.default_song = 10801;
       },
       positions_message},
      {"name 81",
       [&](records::Setlist& s) {
         at_limits(s);
         // Makes 81 characters, one over the limit.
         s.name += "a";
       },
       record_message},
      {"break 10801 seconds",
       [&](records::Setlist& s) {
         at_limits(s);
         s.breaks.back().duration_seconds = 10801;
       },
       record_message},
      {"break after the last song",
       [&](records::Setlist& s) {
         at_limits(s);
         // 300 equals the song count, the highest index a break may have.
         s.breaks.back().before_index = 300;
       },
       ""},
      {"break beyond it",
       [&](records::Setlist& s) {
         at_limits(s);
         s.breaks.back().before_index = 301;
       },
       record_message},
  });
}

// Positions index the songs: linked from 1, completed from 0, below the song
// count, none twice, at most 300 of each.
TEST(SetlistCheck, Positions) {
  // With three songs the valid positions are 1 and 2 for linked and 0 to 2 for completed. The
  // first case lists them as 2, 1 to show that they need not be sorted.
  expect_cases({
      {"linked 1 and 2",
       [](records::Setlist& s) {
         s.timing.linked = {2, 1};
       },
       ""},
      {"linked 0", [](records::Setlist& s) { s.timing.linked = {0}; }, positions_message},
      {"linked 3", [](records::Setlist& s) { s.timing.linked = {3}; }, positions_message},
      {"linked twice",
       [](records::Setlist& s) {
         s.timing.linked = {1, 1};
       },
       positions_message},
      {"linked huge", [](records::Setlist& s) { s.timing.linked = {UINT64_MAX}; }, positions_message},
      {"completed 0", [](records::Setlist& s) { s.timing.completed = {0}; }, ""},
      {"completed 3", [](records::Setlist& s) { s.timing.completed = {3}; }, positions_message},
      {"completed twice",
       [](records::Setlist& s) {
         // The two equal positions are not neighbours, so comparing each entry only with the next
         // would miss them.
         s.timing.completed = {2, 0, 2};
       },
       positions_message},
      {"linked in an empty list",
       [](records::Setlist& s) {
         // No position lies below a song count of 0, so even the lowest linked position is
         // refused.
         s.songs.clear();
         s.timing.linked = {1};
       },
       positions_message},
      {"completed in an empty list",
       [](records::Setlist& s) {
         s.songs.clear();
         s.timing.completed = {0};
       },
       positions_message},
      // More than 300 songs pass this step, so the count itself shows.
      {"301 linked",
       [](records::Setlist& s) {
         s.songs = song_ids(400);
         // Gives 301 positions, 1 to 301, all valid for 400 songs and none repeated, so only their
         // number can be refused.
         s.timing.linked = range(1, 302);
       },
       positions_message},
      {"301 completed",
       [](records::Setlist& s) {
         s.songs = song_ids(400);
         s.timing.completed = range(0, 301);
       },
       positions_message},
      {"300 linked",
       [](records::Setlist& s) {
         s.songs = song_ids(400);
         // Exactly 300 positions pass this step. The message then comes from the record step,
         // which refuses the 400 songs and so shows that it runs later.
         s.timing.linked = range(1, 301);
       },
       record_message},
  });
}

// Identity and contents of the record.
TEST(SetlistCheck, Record) {
  // A song may occur twice and a list may be empty, while the name may not be. Ids are accepted in
  // capitals and in braces.
  expect_cases({
      {"id in capitals", [](records::Setlist& s) { s.id = "0F8FAD5B-D9CB-469F-A165-70867728950E"; }, ""},
      {"id in braces", [](records::Setlist& s) { s.id = "{0f8fad5b-d9cb-469f-a165-70867728950e}"; }, ""},
      {"id no UUID", [](records::Setlist& s) { s.id = "zaterdag"; }, record_message},
      {"empty name", [](records::Setlist& s) { s.name = ""; }, record_message},
      {"name with tab", [](records::Setlist& s) { s.name = "a\tb"; }, record_message},
      {"no songs", [](records::Setlist& s) { s.songs.clear(); }, ""},
      {"a song twice", [](records::Setlist& s) { s.songs.push_back(s.songs.front()); }, ""},
      {"a song id no UUID", [](records::Setlist& s) { s.songs.push_back("intro"); }, record_message},
      {"source id", [](records::Setlist& s) { s.source_id = "bh:9"; }, ""},
      {"bad source id", [](records::Setlist& s) { s.source_id = "bh 9"; }, record_message},
      {"source field too long", [](records::Setlist& s) { s.source_fields["notes"] = repeat("a", 16001); },
       record_message},
      {"break in an empty list",
       [](records::Setlist& s) {
         s.songs.clear();
         // Index 0 equals the song count of an empty list, so the break is allowed, unlike a
         // completed position 0.
         s.breaks = {pause_at(0)};
       },
       ""},
      {"break past an empty list",
       [](records::Setlist& s) {
         s.songs.clear();
         s.breaks = {pause_at(1)};
       },
       record_message},
      {"break kind Pause",
       [](records::Setlist& s) {
         s.breaks = {pause_at(1)};
         // The kind is compared with its case; "pause" is the accepted spelling.
         s.breaks[0].kind = "Pause";
       },
       record_message},
      {"timing before name",
       [](records::Setlist& s) {
         // Both the name and the timing are wrong here; the answer is the timing message because
         // positions and times are checked before the record.
         s.name = "";
         s.timing.between_songs = 10801;
       },
       positions_message},
  });
}

// A smart list carries a readable, valid definition and no hand-made order;
// the definition is looked at first.
TEST(SetlistCheck, SmartLists) {
  // The pauses and positions used here would pass in a fixed list of three songs, so it is the
  // smart mark that gets them refused.
  expect_cases({
      {"valid smart list",
       [](records::Setlist& s) { make_smart(s, R"({"rules":[{"field":6,"operator":5,"value":"120"}]})"); }, ""},
      {"smart list with a pause",
       [](records::Setlist& s) {
         make_smart(s);
         s.breaks = {pause_at(1)};
       },
       smart_message},
      {"smart list with a link",
       [](records::Setlist& s) {
         make_smart(s);
         s.timing.linked = {1};
       },
       smart_message},
      {"smart list with a completed song",
       [](records::Setlist& s) {
         make_smart(s);
         s.timing.completed = {0};
       },
       smart_message},
      {"kept import error with a pause",
       [](records::Setlist& s) {
         // The kept error marks the list as smart without any definition. It passes on its own,
         // but a pause is still refused.
         s.source_fields[std::string(import_error_field)] = "Niet omgezet";
         s.breaks = {pause_at(0)};
       },
       smart_message},
      {"kept import error alone",
       [](records::Setlist& s) { s.source_fields[std::string(import_error_field)] = "Niet omgezet"; }, ""},
      {"definition not JSON", [](records::Setlist& s) { make_smart(s, "{"); }, definition_message},
      {"definition unknown member", [](records::Setlist& s) { make_smart(s, R"({"sortField":1})"); },
       definition_message},
      {"16 rules", [](records::Setlist& s) { make_smart(s, spec_with_rules(16)); }, ""},
      {"17 rules", [](records::Setlist& s) { make_smart(s, spec_with_rules(17)); },
       "Ongeldige slimme-lijstinstellingen"},
      {"bad number rule", [](records::Setlist& s) { make_smart(s, R"({"rules":[[6,5,"fast"]]})"); },
       "Dit filter verwacht een geldig getal"},
      {"broken definition and a break",
       [](records::Setlist& s) {
         // An unreadable definition is reported before the break is looked at.
         make_smart(s, "{");
         s.breaks = {pause_at(1)};
       },
       definition_message},
      {"smart list with a pause and bad timing",
       [](records::Setlist& s) {
         make_smart(s);
         s.breaks = {pause_at(1)};
         // The timing is out of range as well, but the pause is reported because that step comes
         // before positions and times.
         s.timing.default_song = 10801;
       },
       smart_message},
  });
}

}  // namespace
}  // namespace core::smartlists
