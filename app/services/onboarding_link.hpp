#pragma once
// Starting the same-computer onboarding link at set-up: the mixer app on
// this computer reaches this app's member identity operations through it.
// The link sleeps while the app sleeps. Until member identities exist in
// this version, every request is answered with "not available".

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/services/local_links.hpp"
#include "core/result.hpp"

namespace app {

// Starts the link for `data_folder` (created when missing), publishing
// `onboarding-local.json` there with a new port and key; the link's awake
// check holds `activity` only weakly. Messages: those of the link's start
// ("Lokale onboardingkoppeling kon niet starten", "Lokale
// onboardingkoppeling niet beschikbaar", "Lokale poort ontbreekt",
// "Appopslag niet beschikbaar", "Lokale koppeling kon niet worden
// opgeslagen", "Lokale koppeling niet opgeslagen").
[[nodiscard]] core::Result<OnboardingRuntime> start_onboarding_local_link(const std::string& data_folder,
                                                                          const std::shared_ptr<AppActivity>& activity);

}  // namespace app
