#pragma once
// The system's wall clock in the form PlatformInputs::wall_clock_ms() reports
// it, for the platforms' own inputs to share.

#include <cstdint>

namespace core::text {

// Whole milliseconds since 1970-01-01 00:00 UTC; 0 when the system clock
// reads an earlier time.
[[nodiscard]] std::uint64_t system_wall_clock_ms();

}  // namespace core::text
