#include "core/song_display/guitar_setup.hpp"

#include <gtest/gtest.h>

#include "core/tests/song_display/json_fixture.hpp"

namespace core::song_display {
namespace {

using testing::parsed;

// Both forms are read side by side; the players stay unchecked.
TEST(GuitarSetup, ReadsBothForms) {
  const auto setup =
      guitar_setup_from_value(parsed(R"({"players":{"Anna":{"x":1}},"member":" Bo ","instrument":"Strat","tuning":"E",)"
                                     R"("pedal":"Wah","notes":"a\nb","other":true})"));
  ASSERT_TRUE(setup.has_value());
  EXPECT_FALSE(setup->intro);
  ASSERT_TRUE(setup->players.has_value());
  EXPECT_EQ(json::canonical_text(*setup->players), R"({"Anna":{"x":1}})");
  EXPECT_EQ(setup->flat, (FlatPlayer{" Bo ", "Strat", "E", "Wah", "a\nb"}));
}

// Members of another type read as absent; only the boolean true marks an intro.
TEST(GuitarSetup, OtherTypesReadAsAbsent) {
  const auto setup = guitar_setup_from_value(
      parsed(R"({"intro":"true","players":[{"instrument":"x"}],"member":1,"instrument":null,"notes":["n"]})"));
  ASSERT_TRUE(setup.has_value());
  EXPECT_EQ(*setup, GuitarSetup{});
  for (const char* intro : {"1", "false", "null"})
    EXPECT_FALSE(guitar_setup_from_value(parsed(std::string(R"({"intro":)") + intro + "}"))->intro) << intro;
  EXPECT_TRUE(guitar_setup_from_value(parsed(R"({"intro":true})"))->intro);
}

// Only an object is a guitar record; a missing or unreadable field gives none.
TEST(GuitarSetup, NoRecord) {
  for (const char* text : {R"(["Bo","Strat"])", R"("Bo")", "null", "{", ""})
    EXPECT_FALSE(song_guitar_setup({{"divadi.guitar.v1", text}}).has_value()) << text;
  EXPECT_FALSE(song_guitar_setup({{"divadi.presentation.v1", "{}"}}).has_value());
  EXPECT_TRUE(song_guitar_setup({{"divadi.guitar.v1", "{}"}}).has_value());
}

}  // namespace
}  // namespace core::song_display
