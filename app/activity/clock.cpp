/*
 * Supplies the real clocks through one stateless object, created at the first call.
 */
#include "app/activity/clock.hpp"

namespace app {
namespace {

class SystemActivityClock final : public ActivityClock {
 public:
  std::chrono::steady_clock::time_point monotonic_now() const override { return std::chrono::steady_clock::now(); }
  std::int64_t unix_seconds_now() const override {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // Rounds down, not towards zero: half a second before 1970 gives -1, so the reading stays
    // negative as the interface promises.
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count();
  }
};

}  // namespace

const ActivityClock& system_activity_clock() {
  static const SystemActivityClock clock;
  return clock;
}

}  // namespace app
