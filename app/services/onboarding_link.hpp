#pragma once
// Starting the same-computer onboarding link at set-up: the mixer app on
// this computer reaches this app's member identity operations through it,
// under the band-access lock that the onboarding command shares. The link
// sleeps while the app sleeps. It holds the services only weakly, so it
// never keeps them past the app's release.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/library/library_state.hpp"
#include "app/services/bridge_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/local_links.hpp"
#include "app/services/peer_service.hpp"
#include "core/result.hpp"

namespace app {

struct OnboardingLinkServices {
  std::weak_ptr<LibraryState> library;
  std::weak_ptr<CloudWorker> cloud;
  std::weak_ptr<PeerService> peer;
  std::weak_ptr<BridgeGuard> bridge;  // empty when the bridge did not start
};

// Starts the link for `data_folder` (created when missing), publishing
// `onboarding-local.json` there with a new port and key; the link's awake
// check and its requests hold `activity` only weakly. Messages: those of
// the link's start ("Lokale onboardingkoppeling kon niet starten", "Lokale
// onboardingkoppeling niet beschikbaar", "Lokale poort ontbreekt",
// "Appopslag niet beschikbaar", "Lokale koppeling kon niet worden
// opgeslagen", "Lokale koppeling niet opgeslagen").
[[nodiscard]] core::Result<OnboardingRuntime> start_onboarding_local_link(const std::string& data_folder,
                                                                          const std::shared_ptr<AppActivity>& activity,
                                                                          OnboardingLinkServices services = {});

}  // namespace app
