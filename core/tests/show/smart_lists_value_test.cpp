#include "core/show/smart_lists_value.hpp"

#include <gtest/gtest.h>

#include "core/smartlists/smart_state.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::smartlists {
namespace {

using core::testing::song;
using core::testing::song_id;

records::Setlist setlist(std::string id, records::SourceFields fields) {
  records::Setlist s;
  s.id = std::move(id);
  s.name = "Lijst";
  s.songs = {song_id(9)};
  s.source_fields = std::move(fields);
  return s;
}

// One entry per smart list in list order: a valid definition with its count,
// a kept import error and a damaged text with their messages and count 0;
// fixed set lists give none.
TEST(SmartListsValue, EntriesInListOrder) {
  const std::vector<records::Song> songs{song(1, "Een"), song(2, "Twee")};
  const std::vector<records::Setlist> setlists{
      setlist("fixed", {}),
      setlist("rules", {{std::string(spec_field), R"({"rules":[{"field":1,"operator":1,"value":"t"}],"seed":"x"})"}}),
      setlist("kept", {{std::string(import_error_field), "Niet omgezet"}, {std::string(spec_field), "{}"}}),
      setlist("damaged", {{std::string(spec_field), "[1"}}),
  };
  const json::Value rules_spec = {
      {"version", 1},    {"logic", 1},          {"rules", {{{"field", 1}, {"operator", 1}, {"value", "t"}}}},
      {"sort_field", 1}, {"descending", false}, {"seed", "x"}};
  const json::Value expected = {
      {{"id", "rules"}, {"spec", rules_spec}, {"error", nullptr}, {"count", 1}},
      {{"id", "kept"}, {"spec", nullptr}, {"error", "Niet omgezet"}, {"count", 0}},
      {{"id", "damaged"}, {"spec", nullptr}, {"error", "Slimme-lijstfilters zijn beschadigd"}, {"count", 0}},
  };
  EXPECT_EQ(show::smart_lists_value(setlists, songs, {}, 0), expected);
}

// A valid definition that selects more than 300 songs keeps its definition
// beside the limit message.
TEST(SmartListsValue, OverLimit) {
  std::vector<records::Song> songs;
  for (int i = 0; i < 301; ++i) songs.push_back(song(i, "Nummer"));
  const auto value = show::smart_lists_value({setlist("all", {{std::string(spec_field), "{}"}})}, songs, {}, 0);
  ASSERT_EQ(value.size(), 1U);
  EXPECT_EQ(value[0]["error"], "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.");
  EXPECT_EQ(value[0]["count"], 0);
  EXPECT_TRUE(value[0]["spec"].is_object());
}

}  // namespace
}  // namespace core::smartlists
