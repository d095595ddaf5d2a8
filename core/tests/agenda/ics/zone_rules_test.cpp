#include "core/agenda/zone_rules.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/agenda/zone_names.hpp"

namespace core::agenda {
namespace {

// 2024-03-31T01:00:00Z, when Amsterdam goes to summer time.
constexpr std::int64_t spring_2024 = 1'711'846'800;
constexpr std::int64_t hour = 3'600;

TEST(ZoneRules, OneRowPerZoneName) {
  const auto names = zone_names();
  const auto rows = zone_rows();
  ASSERT_EQ(names.size(), rows.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows[i].name, names[i]);
  EXPECT_EQ(find_zone("europe/amsterdam"), nullptr);
  EXPECT_EQ(find_zone("../../etc/passwd"), nullptr);
  EXPECT_EQ(find_zone("W. Europe Standard Time"), nullptr);
  ASSERT_NE(find_zone("US/Eastern"), nullptr);  // a link
  EXPECT_EQ(find_zone("US/Eastern")->name, "US/Eastern");
}

// Instants from the compiled changes, and past them (2100) from the footer
// rule, in both hemispheres.
TEST(ZoneRules, OffsetsFromChangesAndFooter) {
  const struct {
    const char* zone;
    std::int64_t utc;
    std::int32_t offset;
  } cases[] = {
      {"Europe/Amsterdam", spring_2024 - 1, 3'600},   {"Europe/Amsterdam", spring_2024, 7'200},
      {"Europe/Amsterdam", -2'000'000'000, 1'172},     // 1906, local mean time
      {"Europe/Amsterdam", 4'102'444'800, 3'600},      // 2100-01-01
      {"Europe/Amsterdam", 4'118'083'200, 7'200},      // 2100-07-01
      {"Europe/Amsterdam", 4'128'627'600 - 1, 7'200},  // 2100-10-31T00:59:59Z, the last Sunday
      {"Europe/Amsterdam", 4'128'627'600, 3'600},     {"Australia/Sydney", 4'102'444'800, 39'600},  // January: summer
      {"Australia/Sydney", 4'118'083'200, 36'000},    {"America/New_York", 4'118'083'200, -14'400},
      {"Asia/Kolkata", 4'118'083'200, 19'800},        {"UTC", 4'118'083'200, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(offset_at(*find_zone(c.zone), c.utc), c.offset) << c.zone << " " << c.utc;
}

// The C library reads the same compiled zone files (those the build reads by
// default): on both sides of every change of every zone, its offset and ours
// agree.
TEST(ZoneRules, EveryChangeAsTheSystemReadsIt) {
  const char* const saved = std::getenv("TZ");
  const std::string before = saved == nullptr ? "" : saved;
  for (const auto& zone : zone_rows()) {
    ASSERT_EQ(setenv("TZ", std::string(zone.name).c_str(), 1), 0);
    tzset();
    for (const auto& change : zone_changes().subspan(zone.first_change, zone.change_count)) {
      for (const std::time_t at : {static_cast<std::time_t>(change.at - 1), static_cast<std::time_t>(change.at)}) {
        std::tm local{};
        ASSERT_NE(localtime_r(&at, &local), nullptr);
        ASSERT_EQ(offset_at(zone, at), local.tm_gmtoff) << zone.name << " " << at;
      }
    }
  }
  if (saved == nullptr) unsetenv("TZ");
  else setenv("TZ", before.c_str(), 1);
  tzset();
}

TEST(ZoneRules, LocalTimesNameOneInstantOrNone) {
  const auto& amsterdam = *find_zone("Europe/Amsterdam");
  // 2024-03-31 02:30 is skipped, 2024-10-27 02:30 occurs twice.
  const std::int64_t spring_local = spring_2024 + 3'600;  // 02:00 local
  EXPECT_EQ(unique_instant(amsterdam, spring_local - 1), spring_2024 - 1);
  EXPECT_EQ(unique_instant(amsterdam, spring_local + 30 * 60), std::nullopt);
  EXPECT_EQ(unique_instant(amsterdam, spring_local + hour), spring_2024);
  // Clocks go back from 03:00 to 02:00 at 2024-10-27T01:00:00Z.
  const std::int64_t autumn_2024 = 1'729'990'800;
  EXPECT_EQ(unique_instant(amsterdam, autumn_2024 + 2 * hour - 30 * 60), std::nullopt);
  EXPECT_EQ(unique_instant(amsterdam, autumn_2024 + 2 * hour), autumn_2024 + hour);
  // The same in 2100, from the footer: 2100-03-28 02:30 is skipped.
  const std::int64_t spring_2100 = 4'109'878'800;  // 01:00Z
  EXPECT_EQ(unique_instant(amsterdam, spring_2100 + hour + 30 * 60), std::nullopt);
  EXPECT_EQ(unique_instant(amsterdam, spring_2100 + 2 * hour + 30 * 60), spring_2100 + 30 * 60);
}

}  // namespace
}  // namespace core::agenda
