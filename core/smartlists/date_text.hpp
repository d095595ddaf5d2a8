#pragma once
// Date texts of smart-list rules and of song fields: a calendar date, an RFC
// 3339 date-time or a Unix timestamp, read as whole seconds since
// 1970-01-01T00:00:00Z. Years run from 0000 to 9999; a moment outside them
// is no date.

#include <cstdint>
#include <optional>
#include <string_view>

namespace core::smartlists {

// Tries, in this order:
//  - YYYY-M-D (month and day of one or two digits): that day's midnight UTC;
//  - YYYY-MM-DD, "T", "t" or a space, hh:mm:ss with an optional fraction,
//    and "Z", "z" or ±hh:mm: that instant, the fraction dropped;
//  - digits with an optional sign: Unix seconds from 100,000,000 on, and
//    milliseconds above 100,000,000,000 (the remainder dropped).
// Gives nothing for every other text.
[[nodiscard]] std::optional<std::int64_t> parse_date(std::string_view text);

}  // namespace core::smartlists
