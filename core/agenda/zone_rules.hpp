#pragma once
// Local times of the IANA time-zone database turned into UTC instants, with
// the rules generated into zone_rules_table.hpp. A zone is found by its
// exact name, letter case included; names never reach the file system.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/agenda/zone_rules_table.hpp"

namespace core::agenda {

// The rules of the zone or link `name`; nothing for a name the database
// does not know.
[[nodiscard]] const ZoneRow* find_zone(std::string_view name);

// Seconds east of UTC in the zone at the instant `utc`.
[[nodiscard]] std::int32_t offset_at(const ZoneRow& zone, std::int64_t utc);

// The one instant at which the zone's clocks show `local` (seconds since
// 1970 of a wall-clock reading taken as if it were UTC). Nothing when the
// reading occurs twice (clocks go back) or not at all (clocks go forward).
[[nodiscard]] std::optional<std::int64_t> unique_instant(const ZoneRow& zone, std::int64_t local);

}  // namespace core::agenda
