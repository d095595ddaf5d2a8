#pragma once
// `AppContext`: every service that set-up started, in one shared bundle that
// the commands reach them through.
//
// Releasing the last reference releases the members in declaration order
// (not C++'s reverse order): the library first, then the services in the
// order they were started, the activity record, the local links and last
// the companion registration. Each shared member stops its service only when
// its own last reference goes, wherever that is held.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/library/library_state.hpp"
#include "app/member_profile/endpoint.hpp"
#include "app/services/bridge_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/local_links.hpp"
#include "app/services/output_service.hpp"
#include "app/services/peer_service.hpp"

namespace app {

struct AppContext {
  AppContext() = default;
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;
  ~AppContext();

  std::string data_folder;
  std::shared_ptr<LibraryState> library;
  std::shared_ptr<PeerService> peer;
  std::shared_ptr<CloudWorker> cloud;
  member_profile::Endpoint member_profiles;
  std::shared_ptr<OutputService> output;
  BridgeState bridge;
  std::shared_ptr<AppActivity> activity;
  MirlLinkRuntime mirl_link;
  OnboardingRuntime onboarding;
  CompanionRegistration companion;
};

}  // namespace app
