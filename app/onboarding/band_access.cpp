/*
 * Takes the two locks in one fixed order and returns them as a single value; code that takes both
 * elsewhere must keep this order to avoid a deadlock.
 */
#include "app/onboarding/band_access.hpp"

#include "app/onboarding/messages.hpp"

namespace app::onboarding {

core::Result<BandAccess> lock_band_access(AppActivity& activity, BandAccessLock& band_access, std::uint64_t epoch) {
  auto band = band_access.lock();
  if (band.poisoned()) return core::fail(messages::band_access_busy);
  CORE_TRY(auto permit, activity.check_activity_epoch(epoch));
  return BandAccess{std::move(band), std::move(permit)};
}

}  // namespace app::onboarding
