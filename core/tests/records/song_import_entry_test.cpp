#include "core/records/song_import_entry.hpp"

#include <gtest/gtest.h>

#include "core/tests/read_text.hpp"

namespace core {
namespace {

json::Read<std::vector<records::Entry>> read_text(std::string_view text) {
  return testing::read_text_with(text, records::song_import_from_value);
}

// Objects and three-value arrays mix; null and a missing member both mean
// "not given", while an empty text is given.
TEST(SongImportList, ReadsBothForms) {
  const auto entries =
      read_text(R"([{"title":"A"},{"title":"B","artist":null,"lyrics":""},["C",null,"la"],["D","Band",null]])");
  ASSERT_TRUE(entries.ok()) << entries.error().describe();
  const std::vector<records::Entry> expected = {
      {"A", std::nullopt, std::nullopt},
      {"B", std::nullopt, ""},
      {"C", std::nullopt, "la"},
      {"D", "Band", std::nullopt},
  };
  EXPECT_EQ(*entries, expected);
  EXPECT_TRUE(read_text("[]").ok());
}

// What makes the whole list unreadable.
TEST(SongImportList, Refusals) {
  for (auto text : {
           R"({"title":"A"})",                // not a list
           "null",                            //
           R"([{"artist":"x"}])",             // no title
           R"([{"title":null}])",             // title null
           R"([{"title":"A","tempo":1}])",    // unknown member
           R"([{"title":"A","title":"B"}])",  // given twice
           R"([{"title":"A","artist":5}])",   // wrong type
           R"([["A",null]])",                 // array of two
           R"([["A",null,null,null]])",       // array of four
           R"([{"title":"A"},"B"])",          // an element that is no entry
       })
    EXPECT_FALSE(read_text(text).ok()) << text;
}

}  // namespace
}  // namespace core
