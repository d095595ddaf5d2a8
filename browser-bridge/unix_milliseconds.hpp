#pragma once
// The wall clock in Unix milliseconds, as the onboarding records carry it.

#include <chrono>
#include <cstdint>

namespace browser_bridge {

// 0 while the clock stands before 1970.
[[nodiscard]] inline std::uint64_t unix_milliseconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace browser_bridge
