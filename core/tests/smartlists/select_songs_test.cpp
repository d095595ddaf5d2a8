/*
 * Runs select_songs on a small fixed library and checks which songs come back and in what order.
 * The builders make songs, set lists and agenda events; expect_cases passes them with a definition
 * and a fixed clock to select_songs, and outcome turns either result, ids or error, into one
 * string to compare. The expected lists rest on the exact fixture values, so a change to one song,
 * set list or event can shift cases in several tests. Separate tests cover the moment a
 * performance starts to count, the seeded order, the size limit and refused definitions.
 */
#include "core/smartlists/select_songs.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/smartlists/smart_state.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::smartlists {
namespace {

using core::testing::song_id;

// Compared as a whole string, so a change of wording in the selection code must be made here too.
constexpr const char* limit_message = "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.";
constexpr std::uint64_t now = 1717200000;  // 2024-06-01T00:00:00Z

// Starts from the shared library fixture and replaces only the key, bpm and source fields; all
// else keeps the fixture's values.
records::Song song(int i, std::string title, std::string key, std::optional<std::uint16_t> bpm,
                   records::SourceFields fields) {
  records::Song s = core::testing::song(i, std::move(title));
  s.key = std::move(key);
  s.bpm = bpm;
  s.source_fields = std::move(fields);
  return s;
}

// Five songs that between them hold every kind of value, and the edge of
// each: two equal titles, a key with a trailing space, numbers that do not
// read, dates as text and as a timestamp, both spellings of source fields.
std::vector<records::Song> library_songs() {
  std::vector<records::Song> songs;
  // The empty piece between the two commas in documents is dropped, so this song counts 2
  // documents.
  songs.push_back(song(1, "Endless love", "Am", 120,
                       {{"color", "Red"},
                        {"tags", "rock;ballad"},
                        {"dateAdded", "2024-05-01"},
                        {"documents", "a.pdf,,b.pdf"},
                        {"rating", "4.5"}}));
  // Two presets, so that the rule "greater than 1" on field 15 finds this song alone.
  songs.back().presets = {"p1", "p2"};
  songs.back().lyrics = "Mijn hart";
  // Both spellings of two fields carry different values, so a case can tell which one was read:
  // color must give Blue and midi_song 7. The date is the timestamp of song 1's day. The document
  // piece holding one space still counts, which makes 2, and the rating "inf" is not finite and so
  // is missing.
  songs.push_back(song(2, "Zebra", "c", 90,
                       {{"divadi.color", "Blue"},
                        {"color", "Green"},
                        {"tags", "rock"},
                        {"midi_song", "7"},
                        {"midiSong", "9"},
                        {"date_added", "1714521600"},
                        {"documents", "a.pdf, "},
                        {"rating", "inf"}}));
  songs.back().active = false;
  songs.back().time_signature = "3/4";
  // No bpm and a rating that is only partly a number: both are missing values, which fail every
  // comparison and sort last. The date is ten hours after midnight, so it is later than the day
  // 2024-05-01 and not equal to it.
  songs.push_back(song(3, "abc", "G", std::nullopt, {{"dateAdded", "2024-05-01T10:00:00Z"}, {"rating", "4 stars"}}));
  // The space in the key is kept when comparing, so the list entry "C" does not match this song.
  // The date 99999999 is one below the smallest timestamp accepted and is therefore missing.
  songs.push_back(song(4, "ABD", "C ", 140, {{"dateAdded", "99999999"}, {"rating", "2"}}));
  // Shares its title with song 2, so the order of the two is decided by id, and shares its bpm
  // with song 1, so there the title decides.
  songs.push_back(song(5, "Zebra", "Bb", 120, {{"rating", "5"}}));
  return songs;
}

// A set list becomes smart by holding a definition under spec_field; its songs are still filled
// in, so a test can show that they are not counted.
records::Setlist setlist(std::string id, std::vector<int> songs, bool smart = false) {
  records::Setlist s;
  s.id = std::move(id);
  s.name = s.id;
  for (int i : songs) s.songs.push_back(song_id(i));
  if (smart) s.source_fields[std::string(spec_field)] = "{}";
  return s;
}

// The first list holds song 1 twice, yet that song must count as played once per event, 2 in all
// and not 4. Song 5 sits only in a smart list and in a list whose event is no longer present, so
// its count stays 0.
std::vector<records::Setlist> library_setlists() {
  return {setlist("gig", {1, 2, 1}), setlist("future", {3}), setlist("cancelled", {4}), setlist("smart", {5}, true),
          setlist("gone", {5})};
}

// Gives an event that can count as a performance once its start is in the past and its set list is
// a fixed one; the callers then take away one condition at a time.
agenda::Event event(std::string start, std::optional<std::string> set_id) {
  agenda::Event e;
  e.start = std::move(start);
  e.source_present = true;
  e.set_id = std::move(set_id);
  return e;
}

// Songs 1 and 2 were played twice, the later date listed first; every other
// link fails one condition of a performance.
std::vector<agenda::Event> library_events() {
  std::vector<agenda::Event> events{event("2024-05-20T20:00:00+02:00", "gig"),
                                    event("2024-03-01", "gig"),
                                    event("2025-01-01", "future"),
                                    event("2024-04-01", "cancelled"),
                                    event("2024-04-01", "smart"),
                                    event("2024-04-01", "gone"),
                                    event("2024-04-01", "nowhere"),
                                    event("no date", "gig"),
                                    event("2024-04-01", std::nullopt)};
  // These two lines address events by position: 3 is the one for "cancelled" and 5 the one for
  // "gone". Inserting an event before them moves the marks to the wrong events.
  events[3].cancelled = true;
  events[5].source_present = false;
  return events;
}

// By default all rules must pass (logic 1) and songs sort by title, ascending. Logic 2 lets one
// passing rule suffice.
Spec spec_of(std::vector<Rule> rules, std::uint8_t logic = 1, std::uint8_t sort_field = 1, bool descending = false,
             std::string seed = "") {
  return Spec{1, logic, std::move(rules), sort_field, descending, std::move(seed)};
}

// Turns song numbers into ids in the given order, because the order is part of what is checked.
std::vector<std::string> ids(std::vector<int> songs) {
  std::vector<std::string> out;
  for (int i : songs) out.push_back(song_id(i));
  return out;
}

// Gives the error message, or the last digit of each id followed by a space: songs 3, 4 and 1
// become "3 4 1 ". Only one digit is kept, so songs 1 and 11 would look the same; use it to
// compare songs numbered 1 to 9.
std::string outcome(const Result<std::vector<std::string>>& r) {
  if (!r.ok()) return r.error().message;
  std::string out;
  for (const auto& id : *r) out += id.substr(id.size() - 1) + " ";
  return out;
}

struct Case {
  const char* what;
  Spec spec;
  std::vector<int> expected;  // song numbers, in order
};

// Each case sees the same songs, set lists, events and clock, so a case depends on its definition
// alone. An unexpected error shows up as its message in place of the digits.
void expect_cases(const std::vector<Case>& cases) {
  const auto songs = library_songs();
  const auto setlists = library_setlists();
  const auto events = library_events();
  for (const auto& c : cases) {
    const auto selected = select_songs(c.spec, songs, setlists, events, now);
    EXPECT_EQ(outcome(selected), outcome(ids(c.expected))) << c.what;
  }
}

// Each operator on text, number, date and agenda fields, in title order.
TEST(SelectSongs, Operators) {
  // A rule reads as field, operator, value. Operators 1 to 8 are contains, lacks, equal, not
  // equal, greater, less, one of and none of. With no rule the title order is 3, 4, 1, 2, 5, and
  // the other answers are that order with songs left out. For "not equal 120" on bpm, songs 1 and
  // 5 have 120 and song 3 has none, which leaves 4 and 2.
  expect_cases({
      {"no rules", spec_of({}), {3, 4, 1, 2, 5}},
      {"contains ignores case", spec_of({{1, 1, "LOVE"}}), {1}},
      {"lacks", spec_of({{1, 2, "e"}}), {3, 4}},
      {"equal ignores case", spec_of({{1, 3, "ENDLESS LOVE"}}), {1}},
      {"equal does not trim the value", spec_of({{1, 3, "endless love "}}), {}},
      {"text greater by bytes", spec_of({{1, 5, "abc"}}), {4, 1, 2, 5}},
      {"text less by bytes", spec_of({{1, 6, "abd"}}), {3}},
      {"greater skips a missing number", spec_of({{6, 5, "120"}}), {4}},
      {"not equal skips a missing number", spec_of({{6, 4, "120"}}), {4, 2}},
      {"less", spec_of({{6, 6, "100"}}), {2}},
      {"numbers contain digits as text", spec_of({{6, 1, "2"}}), {1, 5}},
      {"one of, entries trimmed", spec_of({{5, 7, "Am; C ;;G"}}), {3, 1, 2}},
      {"none of", spec_of({{5, 8, "Am; C ;;G"}}), {4, 5}},
      {"the song's text is never split", spec_of({{4, 7, "rock"}}), {2}},
      {"absent tags are an empty text", spec_of({{4, 8, "rock"}}), {3, 4, 1, 5}},
      {"unreadable numbers fail even lacks", spec_of({{24, 2, "x"}}), {4, 1, 5}},
      {"rating greater", spec_of({{24, 5, "3"}}), {1, 5}},
      {"documents drop empty pieces only", spec_of({{13, 3, "2"}}), {1, 2}},
      {"no documents count 0", spec_of({{13, 3, "0"}}), {3, 4, 5}},
      {"prefixed source field wins", spec_of({{3, 3, "blue"}}), {2}},
      {"snake case wins over camel case", spec_of({{8, 3, "7"}}), {2}},
      {"active", spec_of({{16, 3, "0"}}), {2}},
      {"attached presets", spec_of({{15, 5, "1"}}), {1}},
      {"id", spec_of({{22, 1, "000000000003"}}), {3}},
      {"time signature", spec_of({{23, 7, "3/4"}}), {2}},
      {"lyrics", spec_of({{17, 1, "HART"}}), {1}},
      {"all rules", spec_of({{6, 3, "120"}, {1, 1, "zebra"}}), {5}},
      {"any rule", spec_of({{6, 3, "120"}, {1, 1, "zebra"}}, 2), {1, 2, 5}},
      {"any rule, none passes", spec_of({{1, 1, "xyz"}, {2, 1, "xyz"}}, 2), {}},
  });
}

// Dates compare instants: a day, the same moment as a timestamp, a later
// hour; the agenda counts only past performances of fixed set lists.
TEST(SelectSongs, DatesAndAgenda) {
  // The last performance began at 20:00 with offset +02:00, which is 18:00 UTC, and the rule value
  // names that same instant in the other notation. Songs that were never played have no last date,
  // so even "earlier than" does not find them.
  expect_cases({
      {"day equals day and timestamp", spec_of({{10, 3, "2024-05-01"}}), {1, 2}},
      {"an hour later is later", spec_of({{10, 5, "2024-05-01"}}), {3}},
      {"rule value as timestamp", spec_of({{10, 3, "1714521600"}}), {1, 2}},
      {"never played", spec_of({{12, 3, "0"}}), {3, 4, 5}},
      {"played twice, listed twice", spec_of({{12, 3, "2"}}), {1, 2}},
      {"last performance is the latest", spec_of({{11, 3, "2024-05-20T18:00:00Z"}}), {1, 2}},
      {"last performance earlier", spec_of({{11, 6, "2024-06-01"}}), {1, 2}},
  });
}

// Missing values sort last both ways; ties go by lower-cased title, then id,
// ascending also when descending.
TEST(SelectSongs, SortOrder) {
  // Bpm is 120, 90, none, 140 and 120 for songs 1 to 5. Ascending gives 2, then 1 before 5 by
  // title, then 4, and 3 last. Descending turns the values around but keeps 1 before 5 and leaves
  // 3 last.
  expect_cases({
      {"title descending", spec_of({}, 1, 1, true), {2, 5, 1, 4, 3}},
      {"bpm", spec_of({}, 1, 6), {2, 1, 5, 4, 3}},
      {"bpm descending", spec_of({}, 1, 6, true), {4, 1, 5, 2, 3}},
      {"rating", spec_of({}, 1, 24), {4, 1, 5, 3, 2}},
      {"rating descending", spec_of({}, 1, 24, true), {5, 1, 4, 3, 2}},
      {"times played descending", spec_of({}, 1, 12, true), {1, 2, 3, 4, 5}},
      {"last played", spec_of({}, 1, 11), {1, 2, 3, 4, 5}},
      {"key as lower-cased text", spec_of({}, 1, 5), {1, 5, 2, 4, 3}},
  });
}

// A performance counts from the second it starts.
TEST(SelectSongs, PlayedFromItsStart) {
  const auto songs = library_songs();
  const std::vector<records::Setlist> setlists{setlist("gig", {3})};
  const std::vector<agenda::Event> events{event("2024-06-01T00:00:00Z", "gig")};
  const auto played = spec_of({{12, 3, "1"}});
  EXPECT_EQ(outcome(select_songs(played, songs, setlists, events, now)), outcome(ids({3})));
  // One second before the start the same event is still in the future, so the count is 0 and the
  // rule for exactly one performance finds nothing.
  EXPECT_EQ(outcome(select_songs(played, songs, setlists, events, now - 1)), outcome(ids({})));
}

// The random order is the order of SHA-256 over seed, colon and id: the same
// for the same seed, another for another seed.
TEST(SelectSongs, SeededOrder) {
  const auto songs = library_songs();
  // On an error this fails the test and returns an empty list, so that the result is not read when
  // there is none.
  const auto order = [&](const std::string& seed) {
    auto selected = select_songs(spec_of({}, 1, 20, false, seed), songs, {}, {}, now);
    EXPECT_TRUE(selected.ok());
    return selected.ok() ? *selected : std::vector<std::string>{};
  };
  auto expected = ids({1, 2, 3, 4, 5});
  // The expected order is computed here apart from select_songs. The digests have equal length, so
  // comparing the hex texts gives one fixed order.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return crypto::sha256_hex("a:" + a) < crypto::sha256_hex("a:" + b);
  });
  EXPECT_EQ(order("a"), expected);
  EXPECT_EQ(order("a"), order("a"));
  // Ids and seeds are constants, so this outcome is the same on every run.
  EXPECT_NE(order("a"), order("b"));
}

// 300 songs pass, 301 are refused before sorting; the limit counts the songs
// that pass the rules, not the library.
TEST(SelectSongs, ThreeHundredLimit) {
  std::vector<records::Song> songs;
  // Songs are added from high to low, so the expected order can only come from sorting. Adding
  // 1000 gives each number four digits; without it "Nummer 10" would sort before "Nummer 2".
  for (int i = 301; i >= 1; --i) songs.push_back(core::testing::song(i, "Nummer " + std::to_string(1000 + i)));
  // Skips the first element, which is song 301, and leaves songs 300 down to 1.
  const std::vector<records::Song> first_300(songs.begin() + 1, songs.end());
  const auto all = select_songs(spec_of({}), first_300, {}, {}, now);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->size(), 300U);
  EXPECT_EQ(all->front(), song_id(1));
  EXPECT_EQ(all->back(), song_id(300));
  EXPECT_EQ(outcome(select_songs(spec_of({}), songs, {}, {}, now)), limit_message);
  // Lacking the id of song 7 removes one of the 301 songs, so exactly 300 pass although the
  // library is over the limit.
  const auto narrowed = select_songs(spec_of({{22, 2, song_id(7)}}), songs, {}, {}, now);
  ASSERT_TRUE(narrowed.ok());
  EXPECT_EQ(narrowed->size(), 300U);
}

// An invalid definition answers the definition check's message.
TEST(SelectSongs, InvalidDefinition) {
  // Field 20 is the random order, valid as a sort key but not in a rule.
  EXPECT_EQ(outcome(select_songs(spec_of({{20, 1, "a"}}), library_songs(), {}, {}, now)),
            "Ongeldig filter in slimme lijst");
  EXPECT_EQ(outcome(select_songs(spec_of({}, 3), library_songs(), {}, {}, now)), "Ongeldige slimme-lijstinstellingen");
}

}  // namespace
}  // namespace core::smartlists
