#pragma once
// The discovery slot's one rule: the first action that needs LAN discovery
// starts it and keeps it; a failed start leaves the slot empty and the
// action goes on without discovery. Discovery problems never fail an
// action.

#include <functional>

#include "app/onboarding/services.hpp"

namespace app::onboarding {

// Runs `work` on the slot's discovery, started when the slot is empty,
// with the slot's lock held; skipped when the lock was poisoned or
// discovery cannot start. `start` false: runs only on a discovery already
// there.
void with_discovery(OnboardingServices& services, bool start, const std::function<void(Discovery&)>& work);

}  // namespace app::onboarding
