#pragma once
// The two clocks the activity gate reads, behind an interface so that tests
// can drive six hours in a moment.

#include <chrono>
#include <cstdint>

namespace app {

class ActivityClock {
 public:
  virtual ~ActivityClock() = default;
  [[nodiscard]] virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
  // Whole seconds since 1970-01-01 00:00 UTC; negative when the wall clock
  // reads an earlier time.
  [[nodiscard]] virtual std::int64_t unix_seconds_now() const = 0;
};

// The machine's steady clock and wall clock; lives for the whole process.
[[nodiscard]] const ActivityClock& system_activity_clock();

}  // namespace app
