#pragma once
// What the onboarding actions work with: the data folder, the shared
// services, the bridge slot, the discovery slot, and the calls that leave
// this device (the web service, the leader's library, the mixer app, LAN
// discovery), which tests replace. Any thread; the actions run on the
// blocking pool.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/library/library_state.hpp"
#include "app/services/bridge_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/peer_service.hpp"
#include "browser-bridge/onboarding_discovery/discovery.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/store.hpp"
#include "platform/threads/guarded.hpp"

namespace app::onboarding {

using core::json::Value;
using Discovery = browser_bridge::onboarding_discovery::OnboardingDiscovery;
// Empty until the first action that needs discovery starts it; kept for the
// rest of the program's run.
using DiscoverySlot = platform::Guarded<std::unique_ptr<Discovery>>;

struct OnlineCalls {
  // One onboarding action of the web service with an optional bearer token.
  std::function<core::Result<Value>(std::string_view action, const std::optional<std::string>& token,
                                    const Value& body)>
      call_service;
  // A signed action of this device (its envelope built, then sent).
  std::function<core::Result<Value>(const std::string& folder, std::string_view action, const Value& body)> run_action;
  // The signed envelope only.
  std::function<core::Result<Value>(const std::string& folder, std::string_view action, const Value& body)>
      prepare_action;
  // The leader's library for an approval's or a login's delivery.
  std::function<core::Result<core::sync::Store>(const Value& delivery)> leader_library;
  // A document of the online library (`manifest`) read with `token`.
  std::function<core::Result<Value>(std::string_view route, std::string_view token, std::size_t limit)> get_document;
  // The status of GET manifest with `token`, direct, no redirects, 10 s;
  // none without an answer, "Internet niet beschikbaar" without a client.
  std::function<core::Result<std::optional<long>>(const std::string& token)> manifest_status;
  // One local onboarding request to the mixer app.
  std::function<core::Result<Value>(const Value& request)> mixer;
  std::function<core::Result<std::unique_ptr<Discovery>>()> start_discovery;
};

// The real calls.
[[nodiscard]] OnlineCalls system_online_calls();

struct OnboardingServices {
  std::string data_folder;
  std::shared_ptr<LibraryState> library;
  std::shared_ptr<CloudWorker> cloud;
  std::shared_ptr<PeerService> peer;
  BridgeState bridge;
  std::shared_ptr<DiscoverySlot> discovery;
  OnlineCalls online = system_online_calls();
};

// This device as the library sees it: its id (the installation id) and
// its display name, and the library digest; "Zezododa bezet" when a holder
// of the library lock failed.
struct DeviceFacts {
  std::string id;
  std::string name;
  std::string digest;
};
[[nodiscard]] core::Result<DeviceFacts> device_facts(LibraryState& library);

}  // namespace app::onboarding
