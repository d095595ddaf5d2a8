#include "core/bandhelper/tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

using json::Value;
using testing::message_of;

// Absent and null tables are empty; a table, row or field of another JSON
// type refuses the read with the table's name.
TEST(ReadTable, ShapesOfTablesRowsAndFields) {
  const struct {
    Value exported;
    const char* message;
  } cases[] = {
      {Value::object(), ""},
      {Value{{"smart_list", nullptr}}, ""},
      {Value{{"smart_list", Value::array()}}, "Ongeldige exporttabel smart_list: stringvelden verwacht"},
      {Value{{"smart_list", "x"}}, "Ongeldige exporttabel smart_list: stringvelden verwacht"},
      {Value{{"smart_list", {{"1", nullptr}}}}, "Ongeldige exporttabel smart_list: stringvelden verwacht"},
      {Value{{"smart_list", {{"1", {{"active", 1}}}}}}, "Ongeldige exporttabel smart_list: stringvelden verwacht"},
      {Value{{"smart_list", {{"1", {{"active", nullptr}}}}}},
       "Ongeldige exporttabel smart_list: stringvelden verwacht"},
      {Value{{"set_list", {{"1", {{"active", 1}}}}}}, ""},  // another table is not read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(read_table(c.exported, "smart_list")), c.message) << c.exported;
    Value taken = c.exported;
    EXPECT_EQ(message_of(take_table(taken, "smart_list")), c.message) << c.exported;
  }
}

// A table taken gives the rows a read gives, in the same order, with texts
// past the short-string size whole; the other tables stay as they were.
TEST(ReadTable, TakenAsRead) {
  const std::string long_text(100, 'x');
  Value exported{{"set_list",
                  {{"b", {{"name", "B"}, {"songs", long_text}}},
                   {"a", Value::object()},
                   {"\xff", {{"name", ""}}},
                   {"A", {{"notes", long_text + "\xc3\xa9"}}}}},
                 {"layout", {{"1", {{"name", long_text}}}}}};
  const Value layout = exported["layout"];
  const auto read = read_table(exported, "set_list");
  const auto taken = take_table(exported, "set_list");
  ASSERT_TRUE(read.ok() && taken.ok());
  EXPECT_EQ(*taken, RowList(read->begin(), read->end()));
  EXPECT_EQ(exported["layout"], layout);
  EXPECT_EQ(take_table(exported, "midi_preset")->size(), 0u);
}

// Rows come in byte order of their keys with their fields as texts.
TEST(ReadTable, RowsByKey) {
  const auto rows = read_table(Value{{"layout", {{"b", {{"name", "B"}}}, {"a", Value::object()}}}}, "layout");
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->begin()->first, "a");
  EXPECT_EQ(rows->at("b"), (Row{{"name", "B"}}));
}

// The snake_case twin wins even when empty; names without capitals are
// looked up once; case matters.
TEST(RowField, TwinFirstThenAsWritten) {
  const Row row{{"song_duration", ""}, {"songDuration", "240"}, {"timeBetweenSongs", "5"}, {"Name", "x"}};
  EXPECT_EQ(row_field(row, "songDuration"), "");
  EXPECT_EQ(row_field(row, "timeBetweenSongs"), "5");
  EXPECT_EQ(row_field(row, "name"), "");
  EXPECT_EQ(row_field(row, "missing"), "");
  EXPECT_EQ(row_field(Row{{"time_between_linked_songs", "7"}}, "timeBetweenLinkedSongs"), "7");
}

// Names whose twin is far longer than any of BandHelper's are looked up the
// same way, at every length from 42 to 91 bytes.
TEST(RowField, LongNames) {
  for (std::size_t length = 42; length <= 91; ++length) {
    std::string name, twin;
    while (twin.size() + 3 <= length) {
      name += "aB";
      twin += "a_b";
    }
    while (twin.size() < length) {
      name += "c";
      twin += "c";
    }
    EXPECT_EQ(row_field(Row{{twin, "twin"}, {name, "as written"}}, name), "twin") << name;
    EXPECT_EQ(row_field(Row{{name, "as written"}}, name), "as written") << name;
    EXPECT_EQ(row_field(Row{{twin + "x", "other"}}, name), "") << name;
    EXPECT_EQ(row_field(Row{{twin.substr(0, length - 1), "cut"}}, name), "") << name;
  }
}

// One walk over a row gives every named field as a search of the row per
// name does: twin first even when empty, the name as written without a twin,
// empty without either, whatever else the row holds and in whatever byte
// order the spellings of different names fall.
TEST(RowFields, SameAsRowField) {
  const FieldNames names{"songDuration", "name", "timeBetweenSongs", "aB", "a_bc", "Z", "midiPrograms"};
  const std::string_view listed[] = {"projects", "users",  "active", "songDuration", "name",
                                     "timeBetweenSongs", "aB", "a_bc", "Z", "midiPrograms"};
  const Row rows[] = {
      Row{},
      Row{{"song_duration", ""}, {"songDuration", "240"}, {"timeBetweenSongs", "5"}, {"Name", "x"}},
      Row{{"songDuration", "240"}, {"song_duration", "180"}, {"time_between_songs", "7"}, {"name", "Set"}},
      Row{{"a_b", "twin"}, {"aB", "written"}, {"a_bc", "other"}, {"_z", "twin of Z"}, {"Z", "Z"}},
      Row{{"aB", "written"}, {"aBc", "longer"}, {"a_b_", "longer twin"}, {"z", "lower"}},
      Row{{"active", "0"}, {"projects", "Band"}, {"users", "Bas"}, {"zzz", "after every name"}},
      Row{{"!", "before every name"}, {"midi_programs", "1|2|3"}, {"midiPrograms", "4|5|6"}, {"\xff", "high"}},
  };
  for (const Row& row : rows) {
    const RowFields fields(row, names);
    for (std::size_t slot = 0; slot < std::size(listed); ++slot)
      EXPECT_EQ(fields[slot], row_field(row, listed[slot])) << listed[slot] << " in row of " << row.size();
  }
}

// Empty pieces are kept at either end and between separators, and the walk
// gives what the list holds; exactly N pieces or none.
TEST(Split, PiecesListsAndExactCounts) {
  const struct {
    std::string_view text;
    std::vector<std::string_view> pieces;
  } cases[] = {
      {"", {""}},
      {",", {"", ""}},
      {"a", {"a"}},
      {"a,,b", {"a", "", "b"}},
      {",a,", {"", "a", ""}},
      {"a|b,c", {"a|b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
    std::vector<std::string_view> walked;
    for (const std::string_view piece : Pieces(c.text, ',')) walked.push_back(piece);
    EXPECT_EQ(walked, c.pieces) << c.text;
    const auto two = split_exactly<2>(c.text, ',');
    EXPECT_EQ(two.has_value(), c.pieces.size() == 2) << c.text;
    if (two) {
      EXPECT_EQ(std::vector<std::string_view>(two->begin(), two->end()), c.pieces) << c.text;
    }
  }
}

// Projects and users are comma lists compared piece by piece, untrimmed;
// an empty list takes everyone; only "0" marks a row inactive.
TEST(RowTests, BelongingAndActive) {
  const Context band = testing::band_context();
  Context other = band;
  other.project = "B";
  const struct {
    Row row;
    bool belongs_to_b;
    bool active_in_band;
  } cases[] = {
      {Row{{"projects", "A,B"}}, true, false},
      {Row{{"projects", "A, B"}}, false, false},
      {Row{}, true, true},
      {Row{{"projects", "Band"}, {"users", "Ann,Bas"}}, false, true},
      {Row{{"users", "Ann"}}, false, false},
      {Row{{"active", "0"}}, true, false},
      {Row{{"active", "00"}}, true, true},
      {Row{{"active", "no"}}, true, true},
      {Row{{"active", ""}}, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(row_belongs(c.row, other), c.belongs_to_b);
    EXPECT_EQ(row_is_active(c.row, band), c.active_in_band);
  }
  Context inactive = band;
  inactive.include_inactive = true;
  const RowList rows{{"a", Row{{"active", "0"}}}, {"b", Row{}}, {"c", Row{{"projects", "Ander"}}}};
  EXPECT_EQ(taken_row_ids(rows, band, "preset"), (RowIds{{"b", text::derived_id("preset", "b")}}));
  EXPECT_EQ(taken_row_ids(rows, inactive, "set"),
            (RowIds{{"a", text::derived_id("set", "a")}, {"b", text::derived_id("set", "b")}}));
}

// Every key of a table is found with its own id, whatever the table's size
// (and so however many keys share a slot), and nothing else is: not a key
// cut short or grown, not one that differs in case or white space, not the
// empty key unless the table holds it.
TEST(IdIndex, FindsEveryKeyAndNothingElse) {
  for (const int size : {0, 1, 2, 3, 7, 64, 1000}) {
    IdTable ids;
    for (int i = 0; i < size; ++i) ids.emplace_back("P" + std::to_string(i), "id " + std::to_string(i));
    const IdIndex index(ids);
    for (const auto& [key, id] : ids) {
      ASSERT_NE(index.find(key), nullptr) << key;
      EXPECT_EQ(index.find(key), &id) << key;
    }
    const std::string_view absent_keys[] = {"", "P", "p0", "P0 ", " P0", "P00", std::string_view("P0\0", 3)};
    for (const std::string_view absent : absent_keys)
      EXPECT_EQ(index.find(absent), nullptr) << size << " '" << absent << "'";
  }
  const IdTable with_empty{{"", "leeg"}, {"a", "A"}};
  EXPECT_EQ(*IdIndex(with_empty).find(""), "leeg");
}

// A key an earlier entry has is a repeat, however far apart the two are;
// the first entry keeps the key.
TEST(IdIndex, FirstRepeat) {
  const struct {
    std::vector<std::string> keys;
    std::size_t first_repeat;
  } cases[] = {
      {{}, 0},
      {{"a", "b", "c"}, 3},
      {{"a", "a"}, 1},
      {{"a", "b", "c", "b", "a"}, 3},
      {{"a", "b", "a", "b"}, 2},
      {{"a", "A", "a ", ""}, 4},
      {{"", ""}, 1},
  };
  for (const auto& c : cases) {
    IdTable ids;
    for (std::size_t i = 0; i < c.keys.size(); ++i) ids.emplace_back(c.keys[i], std::to_string(i));
    const IdIndex index(ids);
    EXPECT_EQ(index.first_repeat(), c.first_repeat) << ids.size();
    for (const auto& [key, id] : ids) {
      const auto first = std::find_if(ids.begin(), ids.end(), [&](const auto& e) { return e.first == key; });
      EXPECT_EQ(index.find(key), &first->second) << key;
    }
  }
}

// Every layout row, of any project, becomes a layout under its derived id.
TEST(SourceLayouts, EveryRowInKeyOrder) {
  const Rows rows{{"2", Row{{"projects", "Ander"}}}, {"1", Row{{"name", "Tekst"}}}};
  const auto layouts = source_layouts(rows);
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0], (records::SourceLayout{text::derived_id("layout", "1"), "1", {{"name", "Tekst"}}}));
  EXPECT_EQ(layouts[1].source_fields, (Row{{"projects", "Ander"}}));
}

}  // namespace
}  // namespace core::bandhelper
