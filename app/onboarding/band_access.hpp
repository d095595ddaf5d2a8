#pragma once
// The band-access lock: every onboarding action and every same-computer
// onboarding request runs under it and the activity record's command lock,
// both held for the whole action, network calls included, so they never
// overlap each other, a sleep or a wake-up.

#include <cstdint>
#include <optional>

#include "app/activity/activity.hpp"
#include "core/result.hpp"
#include "platform/threads/guarded.hpp"

namespace app::onboarding {

using BandAccessLock = platform::Guarded<>;

// Both locks, held while it lives; the command permit goes first on
// release, the band-access lock last.
struct BandAccess {
  BandAccessLock::Access band;
  CommandPermit permit;
};

// Takes the band-access lock ("Bandtoegang bezet" when a holder failed),
// then the command permit for `epoch` ("Open de app opnieuw", or the
// expiry message when the app paused or the epoch moved on), letting go of
// the band-access lock when the permit is refused.
[[nodiscard]] core::Result<BandAccess> lock_band_access(AppActivity& activity, BandAccessLock& band_access,
                                                        std::uint64_t epoch);

}  // namespace app::onboarding
