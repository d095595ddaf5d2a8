/*
 * Checks how smart list rows are read into definitions and then turned into set lists. The first
 * test calls smart_list_spec on single rows, where a fault is the error of the result. The others
 * go through convert, which hands a smart_list table and songs to convert_smart_lists and returns
 * the set lists it adds to its output vector. On that path a faulty definition becomes a warning
 * and a stored reason, while a set list without a name ends the conversion.
 */
#include "core/bandhelper/smart_lists.hpp"

#include <gtest/gtest.h>

#include "core/smartlists/spec.hpp"
#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

using json::Value;
using testing::message_of;

// The codes, directions and filters of a row, and the reading faults.
TEST(SmartListSpec, Fields) {
  // A row without any settings gives the default definition, so absent fields are no fault.
  const auto plain = smart_list_spec(Row{{"name", "Alles"}});
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(*plain, smartlists::Spec{});
  // The snake_case spelling decides; 4 is no sort field, 5 is.
  EXPECT_EQ(message_of(smart_list_spec(Row{{"sort_field", "4"}, {"sortField", "2"}})),
            "Ongeldige slimme-lijstinstellingen");
  EXPECT_EQ(smart_list_spec(Row{{"sort_field", "5"}, {"sortField", "2"}})->sort_field, 5);
  // A leading plus is read as part of the number, so this is code 2, descending. The cases below
  // refuse a leading space and a plus without digits.
  EXPECT_TRUE(smart_list_spec(Row{{"sortDirection", "+2"}})->descending);
  // The empty snake_case field still wins over the 2 beside it and leaves the direction at its
  // default.
  EXPECT_FALSE(smart_list_spec(Row{{"sort_direction", ""}, {"sortDirection", "2"}})->descending);
  // Empty pieces between commas are skipped, so only the one filter of three parts remains.
  EXPECT_EQ(smart_list_spec(Row{{"filters", ",,3|1|rock,,"}})->rules, (std::vector<smartlists::Rule>{{3, 1, "rock"}}));
  EXPECT_EQ(smart_list_spec(Row{{"logic", "007"}}).ok(), false);  // 7 reads, the definition check refuses it

  // The messages show which stage refuses a row. Logic 256 already fails as a code, while logic 3
  // reads and fails the later check of the settings. In the same way x|1|a has an unreadable code,
  // but |1|x gets past the reading and is refused as a filter.
  const struct {
    Row row;
    const char* message;
  } cases[] = {
      {{{"sortDirection", "0"}}, "Onbekende sorteerrichting"},
      {{{"sortDirection", "3"}}, "Onbekende sorteerrichting"},
      {{{"sortDirection", "-1"}}, "Ongeldige slimme-lijstcode"},
      {{{"sortDirection", " 2"}}, "Ongeldige slimme-lijstcode"},
      {{{"logic", "256"}}, "Ongeldige slimme-lijstcode"},
      {{{"logic", "+"}}, "Ongeldige slimme-lijstcode"},
      {{{"logic", "3"}}, "Ongeldige slimme-lijstinstellingen"},
      {{{"filters", "3|1"}}, "Onbekende slimme-lijstfilterindeling"},
      {{{"filters", "3|1|a|b"}}, "Onbekende slimme-lijstfilterindeling"},
      {{{"filters", "x|1|a"}}, "Ongeldige slimme-lijstcode"},
      {{{"filters", "|1|x"}}, "Ongeldig filter in slimme lijst"},
      {{{"filters", "12|7|x"}}, "Bronnotatie voor Included In is nog niet bevestigd; stel het filter opnieuw in"},
      {{{"filters", "12|1|x"}},
       "Frequency Performed uit BandHelper is nog niet bevestigd; kies bewust onze agendadefinitie"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(smart_list_spec(c.row)), c.message) << c.message;

  // Sixteen filters are the most a definition may have. The text ends in a comma, so adding one
  // more filter below makes exactly seventeen.
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "3|1|rock,";
  EXPECT_TRUE(smart_list_spec(Row{{"filters", sixteen}}).ok());
  EXPECT_EQ(message_of(smart_list_spec(Row{{"filters", sixteen + "3|1|pop"}})), "Ongeldige slimme-lijstinstellingen");
}

// Takes the whole table, unlike the set list tests, so one call can mix good, faulty and left-out
// rows. An error of the conversion is passed on in place of the list.
Result<std::vector<records::Setlist>> convert(Value rows, const std::vector<records::Song>& songs,
                                              std::vector<std::string>& warnings,
                                              Context context = testing::band_context()) {
  std::vector<records::Setlist> made;
  Value exported{{"smart_list", std::move(rows)}};
  CORE_CHECK(convert_smart_lists(exported, context, songs, 1'714'000'000, made, warnings));
  return made;
}

// A definition that fails still imports, without songs, carrying the reason.
TEST(SmartLists, SetListsWithSelectionOrReason) {
  const std::vector<records::Song> songs = {testing::song(1, "B"), testing::song(2, "A")};
  std::vector<std::string> warnings;
  // S1 is sound and S2 has an unreadable logic code, so both give a set list. S3 is inactive and
  // S4 belongs to another user, so these leave neither a set list nor a warning.
  const auto made = convert({{"S1", {{"name", "Alles"}}},
                             {"S2", {{"name", "Fout"}, {"logic", "x"}}},
                             {"S3", {{"name", "Uit"}, {"active", "0"}}},
                             {"S4", {{"name", "Ander"}, {"users", "X"}}}},
                            songs, warnings);
  ASSERT_TRUE(made.ok()) << message_of(made);
  ASSERT_EQ(made->size(), 2u);
  const auto& all = (*made)[0];
  EXPECT_EQ(all.id, text::derived_id("smartlist", "S1"));
  EXPECT_EQ(all.songs.size(), 2u);
  // The definition is stored as JSON in the source fields, next to the songs it selected.
  EXPECT_EQ(all.source_fields.at("divadi.smartlist.v1"), smartlists::spec_to_json(smartlists::Spec{}));
  const auto& failed = (*made)[1];
  EXPECT_TRUE(failed.songs.empty());
  EXPECT_EQ(failed.source_fields.at("divadi.smartlist.import_error"), "Ongeldige slimme-lijstcode");
  // S2 never became a definition, so there is none to store, only the reason.
  EXPECT_EQ(failed.source_fields.count("divadi.smartlist.v1"), 0u);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Slimme lijst S2: Ongeldige slimme-lijstcode"}));

  Context inactive = testing::band_context();
  inactive.include_inactive = true;
  EXPECT_EQ(convert({{"S3", {{"name", "Uit"}, {"active", "0"}}}}, songs, warnings, inactive)->size(), 1u);
  // An empty name is not softened to a warning as a faulty definition is: it fails the whole call.
  EXPECT_EQ(message_of(convert({{"S1", {{"name", ""}}}}, songs, warnings)), "Zezododagegevens ongeldig");
}

// More than 300 selected songs keep the definition beside the reason.
TEST(SmartLists, SelectionOverLimit) {
  std::vector<records::Song> songs;
  // 301 songs is one more than the limit, and a definition without filters selects them all.
  for (int i = 1; i <= 301; ++i) songs.push_back(testing::song(i, "N" + std::to_string(i)));
  std::vector<std::string> warnings;
  const auto made = convert({{"S", {{"name", "Alles"}}}}, songs, warnings);
  ASSERT_TRUE(made.ok());
  const auto& s = (*made)[0];
  // The selection is dropped as a whole, not cut to the first 300. Unlike the unreadable S2 above,
  // this definition is sound and is therefore kept.
  EXPECT_TRUE(s.songs.empty());
  EXPECT_EQ(s.source_fields.count("divadi.smartlist.v1"), 1u);
  const std::string message = "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.";
  EXPECT_EQ(s.source_fields.at("divadi.smartlist.import_error"), message);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Slimme lijst S: " + message}));
}

}  // namespace
}  // namespace core::bandhelper
