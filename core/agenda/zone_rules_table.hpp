#pragma once
// The UTC offsets of every time-zone name, generated when core is built from
// tzdata's compiled zones (cmake/gen_zone_rules.py), so that no zone file is
// opened at run time and the browser build holds the same rules. Offsets are
// seconds east of UTC; instants are seconds since 1970-01-01T00:00:00Z.

#include <cstdint>
#include <span>
#include <string_view>

namespace core::agenda {

// From `at` on, the zone's clocks stand `offset` seconds ahead of UTC.
struct ZoneChange {
  std::int64_t at;
  std::int32_t offset;
};

// The day of a yearly clock change, as a POSIX TZ rule writes it, with its
// time of day in seconds of the local time in force before the change
// (which may lie outside 0 to 24 hours).
struct ZoneDate {
  enum Kind : std::uint8_t {
    month_week_day,  // weekday `day` (0 is Sunday) of week `week` (5: the last) of `month`
    julian_no_leap,  // day `day` of 1 to 365, February 29 never counted
    day_of_year,     // day `day` of 0 to 365, February 29 counted
  };
  Kind kind = month_week_day;
  std::uint8_t month = 0;
  std::uint8_t week = 0;
  std::uint16_t day = 0;
  std::int32_t time = 0;
};

// The rule for the times after the last change: standard time, and summer
// time between `start` and `end` when `has_dst`. Absent for a zone whose
// last change holds for ever.
struct ZoneFooter {
  bool present = false;
  std::int32_t std_offset = 0;
  bool has_dst = false;
  std::int32_t dst_offset = 0;
  ZoneDate start;
  ZoneDate end;
};

struct ZoneRow {
  std::string_view name;
  std::int32_t first_offset;   // before the first change
  std::uint32_t first_change;  // index into zone_changes()
  std::uint32_t change_count;
  ZoneFooter footer;
};

// All changes of all zones, each zone's in time order.
[[nodiscard]] std::span<const ZoneChange> zone_changes();

// The distinct offsets of zone_changes(), ascending (generated).
[[nodiscard]] std::span<const std::int32_t> zone_offsets();

// zone_changes() as the generator writes them (generated): per change, its
// distance in seconds from the change before it (of any zone; the first's
// from 0) zigzag-coded as an unsigned LEB128 number, then one byte, its
// offset's index into zone_offsets().
[[nodiscard]] std::span<const std::uint8_t> zone_change_code();

// One row per name of zone_names(), in the same byte order (generated).
[[nodiscard]] std::span<const ZoneRow> zone_rows();

}  // namespace core::agenda
