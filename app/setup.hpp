#pragma once
// Set-up: turns the data folder into running services, in a fixed order.
//
// The internet gateway comes first (its proxy, files and service thread;
// its messages refuse the start), then the library (its loader may refuse
// the start), then the
// services that use it, the activity record with its ticker, the companion
// endpoint (`companion.json` in the data folder), the local onboarding link
// (`onboarding-local.json`) and the shared `AppContext`, which the
// endpoint's handlers reach once it is published. Services of subsystems this version lacks are stand-ins that
// answer "not available" (services/unavailable.hpp); their issues replace
// them here. A failure releases everything started before it.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/activity/ticker.hpp"
#include "app/companion/companion_link.hpp"
#include "app/context.hpp"
#include "app/library/loader.hpp"
#include "core/result.hpp"
#include "network/gateway/state.hpp"

namespace app {

// What set-up started. Releasing it stops the ticker first, then lets go of
// the context (whose last release stops the companion endpoint). The
// gateway outlives it in its process-wide slot: `stop_app` stops it last.
struct RunningApp {
  std::shared_ptr<network::gateway::GatewayState> gateway;
  std::shared_ptr<CompanionSlot> companion;
  std::shared_ptr<AppContext> context;
  std::unique_ptr<ActivityTicker> ticker;
};

// `clock` must outlive the running app.
[[nodiscard]] core::Result<RunningApp> setup(const std::string& data_folder, const LibraryLoader& loader,
                                             const ActivityClock& clock);

// The activity record's sleep/wake callback: passes the new state on to the
// output (switched off on sleep), the peer service (told of the change on
// waking) and the cloud worker (asked for a sync on waking).
[[nodiscard]] AppActivity::OnChange on_activity_change(std::shared_ptr<OutputService> output,
                                                       std::shared_ptr<PeerService> peer,
                                                       std::shared_ptr<CloudWorker> cloud);

}  // namespace app
