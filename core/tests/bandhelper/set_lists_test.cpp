/*
 * Checks how one exported set list row becomes a set list record: the walk of its songs and
 * breaks, its timing, its completion marks and the rules for taking it. convert wraps the row in a
 * small export and runs convert_set_lists on it; one goes through convert and unwraps the single
 * result for checks that expect success. Checks of refusals, warnings and left-out rows call
 * convert directly. Both take a context, whose defaults a test can change first to see which value
 * wins.
 */
#include "core/bandhelper/set_lists.hpp"

#include <gtest/gtest.h>

#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

using json::Value;
using testing::message_of;
using testing::song_id;

const std::string song_ids[] = {song_id(1), song_id(2), song_id(3), song_id(4)};
// The keys "c" and " c" differ only by a space, so a walk that trimmed its pieces would pick the
// wrong song. song_ids must stay above this map, as the two are built in the order written.
const SongSourceMap songs{{"a", song_ids[0]}, {"b", song_ids[1]}, {"c", song_ids[2]}, {" c", song_ids[3]}};

// The row is stored as L1, beside a set name 1 with an empty name and a pause name p with duration
// 0, so the walk has to fall back for that name and that length.
Result<std::vector<records::Setlist>> convert(Value row, std::vector<std::string>& warnings,
                                              Context context = testing::band_context()) {
  Value exported{{"set_list", {{"L1", std::move(row)}}},
                 {"set_list_set_name", {{"1", {{"name", ""}, {"breakDuration", "600"}, {"excludeDuration", "1"}}}}},
                 {"set_list_pause_name", {{"p", {{"name", "Koffie"}, {"duration", "0"}}}}}};
  return convert_set_lists(exported, context, songs, warnings);
}

records::Setlist one(Value row, Context context = testing::band_context()) {
  std::vector<std::string> warnings;
  auto out = convert(std::move(row), warnings, std::move(context));
  // A failure is reported here without stopping the test, and the empty record returned below
  // keeps callers from indexing a row that is not there.
  EXPECT_TRUE(out.ok() && out->size() == 1) << message_of(out);
  return out.ok() && out->size() == 1 ? (*out)[0] : records::Setlist{};
}

// The walk of songs, links, set breaks and pauses with their names and lengths.
TEST(SetLists, Walk) {
  Context c = testing::band_context();
  // Both defaults differ from the lengths expected below, which shows that 120 from
  // timeDuringPauses wins over 300 and 600 from the set name row over 900.
  c.default_pause_seconds = 300;
  c.default_break_seconds = 900;
  // Songs a, b and c take indexes 0, 1 and 2. The / links a to b and records 1, the index of the
  // later song. -1 and the bare ~ stand before c and get before_index 2, the empty piece is
  // skipped, and ~p after the last song gets 3.
  const auto s = one({{"name", "Avond"}, {"songs", "a,/,b,-1,~,c,,~p"}, {"timeDuringPauses", "120"}}, c);
  EXPECT_EQ(s.id, text::derived_id("set", "L1"));
  EXPECT_EQ(s.name, "Avond");
  EXPECT_EQ(s.songs, (std::vector<std::string>{song_id(1), song_id(2), song_id(3)}));
  EXPECT_EQ(s.timing.linked, (std::vector<std::uint64_t>{1}));
  ASSERT_EQ(s.breaks.size(), 3u);
  EXPECT_EQ(s.breaks[0],
            (records::SetBreak{
                2, "set", "Set", 600, true, "1", {{"name", ""}, {"breakDuration", "600"}, {"excludeDuration", "1"}}}));
  EXPECT_EQ(s.breaks[1], (records::SetBreak{2, "pause", "Pauze", 120, false, std::nullopt, {}}));
  EXPECT_EQ(s.breaks[2].name, "Koffie");
  EXPECT_EQ(s.breaks[2].duration_seconds, 120);  // the name row's 0 keeps the row's length
  EXPECT_EQ(s.breaks[2].before_index, 3u);
  EXPECT_EQ(s.source_fields, (Row{{"name", "Avond"}, {"songs", "a,/,b,-1,~,c,,~p"}, {"timeDuringPauses", "120"}}));
  EXPECT_EQ(s.source_id, "L1");
}

// Every fault of a walk ends the import with its message.
TEST(SetLists, WalkFaults) {
  // An empty message means the walk succeeds. ~1 fails although 1 is a set name, because a pause
  // needs a pause name.
  const struct {
    const char* walk;
    const char* message;
  } cases[] = {
      {"/,a", "Los of dubbel koppel-token"},
      {"a,/,/,b", "Los of dubbel koppel-token"},
      {"a,/,-", "Koppeling mag geen pauze/set kruisen"},
      {"a,/", "Koppeling zonder volgend nummer"},
      {"a, b", "Zezododa verwijst naar een nummer zonder bevestigde bron-ID-mapping"},
      {"a,-9", "Pauze-/setnaam ontbreekt"},
      {"a,~1", "Pauze-/setnaam ontbreekt"},
      {"a,,b", ""},
      {" c", ""},
  };
  for (const auto& k : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(message_of(convert({{"name", "S"}, {"songs", k.walk}}, warnings)), k.message) << k.walk;
  }
}

// Song length, gaps and their defaults; completion marks or their warning.
TEST(SetLists, TimingAndCompletion) {
  Context c = testing::band_context();
  c.default_song_seconds = 200;
  c.between_songs_seconds = 30;
  c.between_linked_seconds = 5;
  // A song length of 0 counts as not given and becomes 200, but a gap of 0 is a real value and
  // does not become 30. The absent linked gap takes its default of 5.
  const auto zero = one({{"name", "S"}, {"songDuration", "0"}, {"timeBetweenSongs", "0"}}, c);
  EXPECT_EQ(zero.timing.default_song, 200);
  EXPECT_EQ(zero.timing.between_songs, 0);
  EXPECT_EQ(zero.timing.between_linked, 5);
  const auto spaces = one({{"name", "S"}, {"songDuration", "  "}, {"timeBetweenSongs", "  "}}, c);
  EXPECT_EQ(spaces.timing.default_song, 200);
  EXPECT_EQ(spaces.timing.between_songs, 0);
  EXPECT_EQ(one({{"name", "S"}, {"songDuration", "10800"}}).timing.default_song, 10800);
  std::vector<std::string> warnings;
  EXPECT_EQ(message_of(convert({{"name", "S"}, {"songDuration", "10801"}}, warnings)), "Ongeldige duur in bron");
  EXPECT_EQ(message_of(convert({{"name", "S"}, {"songDuration", "-5"}}, warnings)), "Ongeldige duur in bron");

  // Marks go by song position: 1 completes song 0, while the empty mark and the 0 leave songs 1
  // and 2 open.
  EXPECT_EQ(one({{"name", "S"}, {"songs", "a,b,c"}, {"completedSongs", "1,,0"}}).timing.completed,
            (std::vector<std::uint64_t>{0}));
  // The first text has two marks for three songs, the second an unknown mark. Either one discards
  // the whole list, including marks that could be read.
  for (const char* marks : {"1,0", "yes,0,0"}) {
    // The whole vector is compared below, so the warning of the previous round must go first.
    warnings.clear();
    const auto out = convert({{"name", "S"}, {"songs", "a,b,c"}, {"completedSongs", marks}}, warnings);
    ASSERT_TRUE(out.ok()) << marks;
    EXPECT_TRUE((*out)[0].timing.completed.empty());
    EXPECT_EQ((*out)[0].source_fields.at("completedSongs"), marks);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Onbekende voltooiingscodering behouden in zezododa-bronvelden"}));
  }
}

// A known row keeps its library id; inactive rows only when asked; the set
// list rules apply.
TEST(SetLists, IdsFilterAndCheck) {
  Context c = testing::band_context();
  c.existing_set_ids = {{"L1", "5e7a11c0-0000-4000-8000-000000000007"}};
  EXPECT_EQ(one({{"name", "S"}}, c).id, "5e7a11c0-0000-4000-8000-000000000007");
  std::vector<std::string> warnings;
  // A row that is left out is no failure: the result is ok and holds an empty list.
  EXPECT_TRUE(convert({{"name", "S"}, {"active", "0"}}, warnings)->empty());
  EXPECT_TRUE(convert({{"name", "S"}, {"projects", "X"}}, warnings)->empty());
  c.include_inactive = true;
  EXPECT_EQ(convert({{"name", "S"}, {"active", "0"}}, warnings, c)->size(), 1u);
  EXPECT_EQ(message_of(convert({{"name", ""}}, warnings)), "Zezododagegevens ongeldig");
}

}  // namespace
}  // namespace core::bandhelper
