#pragma once
// The same-computer onboarding link's server: the sibling mixer app on this
// computer asks this app for member identity operations through it. It is
// a same-computer link server (network/local_link/server.hpp: threads,
// sleep and release) with the file `onboarding-local.json`, the onboarding
// label and the onboarding requests' check.

#include <memory>
#include <string>

#include "browser-bridge/onboarding_local/link_file.hpp"
#include "core/result.hpp"
#include "network/local_link/server.hpp"

namespace browser_bridge::onboarding_local {

using network::local_link::ActivityCheck;
using network::local_link::LocalLinkServer;
using network::local_link::max_connections;
using network::local_link::RequestHandler;

// Starts the server for the data folder `folder` (created with its parents).
// Messages: "Lokale onboardingkoppeling kon niet starten" (no listener or no
// thread), "Lokale onboardingkoppeling niet beschikbaar" (no non-blocking
// mode or no key), "Lokale poort ontbreekt", "Appopslag niet beschikbaar",
// and those of `publish_link_file`. On failure nothing runs.
[[nodiscard]] core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, ActivityCheck is_active,
                                                                   RequestHandler handler);

}  // namespace browser_bridge::onboarding_local
