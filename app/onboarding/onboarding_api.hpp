#pragma once
// The native command `onboarding_api`: joining a band ("start", "poll"),
// the band login ("login"), changing the fixed name ("identity-change"),
// the administrator's operations ("host") and the local join and online
// state ("local-status"). Each action runs under the band-access lock and
// the command permit of the epoch read when the command started, held for
// the whole action, so two onboarding calls run one after the other.
// Action names are matched byte for byte. Blocking; runs on the pool.

#include <cstdint>
#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/onboarding/band_access.hpp"
#include "app/onboarding/services.hpp"

namespace app::onboarding {

struct OnboardingCall {
  OnboardingServices services;
  std::shared_ptr<AppActivity> activity;
  std::shared_ptr<BandAccessLock> band_access;
  std::uint64_t epoch = 0;
  std::string action;
  Value body;
};

// The action's value, or "Onbekende onboardingactie", a lock or epoch
// refusal, or the action's message.
[[nodiscard]] core::Result<Value> dispatch_onboarding(OnboardingCall call);

// {configured, host, host_candidate, host_revision, pending, complete,
// member}; the body is not read.
[[nodiscard]] core::Result<Value> local_status(OnboardingServices& services);

}  // namespace app::onboarding
