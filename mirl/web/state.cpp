/*
 * Pairs the system clock, in whole Unix seconds and clamped so that a negative count cannot wrap
 * into a huge unsigned number, with the steady clock.
 */
#include "mirl/web/state.hpp"

namespace mirl::web {

WebClock system_web_clock() {
  return {[] {
            const auto since = std::chrono::system_clock::now().time_since_epoch();
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
            return seconds < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(seconds);
          },
          [] { return std::chrono::steady_clock::now(); }};
}

}  // namespace mirl::web
