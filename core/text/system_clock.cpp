/*
 * Reads the system clock in whole milliseconds.
 */
#include "core/text/system_clock.hpp"

#include <chrono>

namespace core::text {

std::uint64_t system_wall_clock_ms() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // Cast to unsigned, a negative count would become a huge time.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace core::text
