#pragma once
// The rules of the breaks of one set list.

#include <cstddef>
#include <span>

#include "core/records/setlist.hpp"

namespace core::records {

inline constexpr std::size_t max_break_name_chars = 80;
inline constexpr std::uint16_t max_break_seconds = 10800;

// Note the sense: false when every break follows the break rules, true as
// soon as one break (tested in list order) breaks one. A break may stand at
// any position from 0 to `song_count`; its kind is exactly "pause" or "set";
// its name has 1 to 80 characters without control characters; it lasts at
// most three hours; its source pair follows the source pair rule.
[[nodiscard]] bool validate_set_breaks(std::span<const SetBreak> breaks, std::size_t song_count);

}  // namespace core::records
