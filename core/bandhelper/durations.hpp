#pragma once
// Durations in whole seconds as BandHelper writes them in free text, read
// with the first number of the text (presets::parse_numbers). Every reader
// refuses a number below 0 or above 10,800 with "Ongeldige duur in bron"
// and passes "Getal te groot" on.

#include <cstdint>
#include <string_view>

#include "core/bandhelper/tables.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

inline constexpr std::int64_t max_source_seconds = 10800;

// The trimmed text; empty or 0 give `fallback`.
[[nodiscard]] Result<std::uint16_t> read_duration(std::string_view text, std::uint16_t fallback);

// The text as given (only white space reads as 0); empty gives `fallback`, 0 is 0.
[[nodiscard]] Result<std::uint16_t> read_gap(std::string_view text, std::uint16_t fallback);

// The row's `breakDuration` when `set_break`, else its `duration`, read as
// read_duration reads.
[[nodiscard]] Result<std::uint16_t> read_break_duration(const Row& row, bool set_break, std::uint16_t fallback);

}  // namespace core::bandhelper
