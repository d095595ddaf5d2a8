#include "core/agenda/zone_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace core::agenda {
namespace {

// The lookup searches by halves, so the generated table must be sorted by
// bytes without repeats.
TEST(ZoneNames, TableSortedAndUnique) {
  const auto names = zone_names();
  ASSERT_GT(names.size(), 300u);
  EXPECT_TRUE(std::adjacent_find(names.begin(), names.end(),
                                 [](std::string_view a, std::string_view b) { return !(a < b); }) == names.end());
}

// Zones and links are known by their exact name, letter case included.
TEST(ZoneNames, ExactMatch) {
  const struct {
    const char* name;
    bool known;
  } cases[] = {
      {"Europe/Amsterdam", true},
      {"America/Argentina/Buenos_Aires", true},
      {"Etc/GMT+2", true},
      {"UTC", true},         // link
      {"US/Eastern", true},  // link
      {"Africa/Abidjan", true},
      {"europe/amsterdam", false},
      {"EUROPE/AMSTERDAM", false},
      {"Europe/Amsterdam ", false},
      {"Europe/Atlantis", false},
      {"Europe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_zone_name(c.name), c.known) << c.name;
}

}  // namespace
}  // namespace core::agenda
