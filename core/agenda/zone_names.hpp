#pragma once
// Names of the IANA time-zone database: every zone and link of the tzdata
// copy that the build read. Which names exist follows that copy.

#include <span>
#include <string_view>

namespace core::agenda {

// All names, sorted by bytes (generated).
[[nodiscard]] std::span<const std::string_view> zone_names();

// Exact match, letter case included: "Europe/Amsterdam" but not "europe/amsterdam".
[[nodiscard]] bool is_zone_name(std::string_view name);

}  // namespace core::agenda
