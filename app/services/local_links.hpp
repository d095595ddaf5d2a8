#pragma once
// The records of the local endpoints that advertise themselves through a
// file in the data folder: the assistant's tool link (`mirl-local.json`),
// the local onboarding link (`onboarding-local.json`) and the companion
// endpoint (`companion.json`). Each record holds its endpoint's
// registration, whose last release stops the endpoint and deletes its file
// while it still holds its key.

#include <memory>
#include <string>

#include "app/mirl_link/start.hpp"
#include "app/onboarding/band_access.hpp"
#include "app/onboarding/services.hpp"
#include "browser-bridge/onboarding_local/server.hpp"
#include "network/companion/server.hpp"

namespace app {

// The band-access lock is shared by the onboarding command and the link's
// requests; the discovery slot is the onboarding command's.
struct OnboardingRuntime {
  std::string data_folder;
  std::shared_ptr<browser_bridge::onboarding_local::LocalLinkServer> link;
  std::shared_ptr<onboarding::BandAccessLock> band_access = std::make_shared<onboarding::BandAccessLock>();
  std::shared_ptr<onboarding::DiscoverySlot> discovery = std::make_shared<onboarding::DiscoverySlot>();
};
using network::companion::CompanionRegistration;

}  // namespace app
