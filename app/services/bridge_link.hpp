#pragma once
// `AppBridgeLink`: the app's side of the browser bridge, the one object
// through which the bridge reaches the app's files, services and library.
// It holds every service weakly, so the bridge never keeps one alive: each
// operation upgrades what it needs for the length of the call and answers
// that service's "gestopt" message when it is gone.
//
// The browser assistant's state, when its store could be loaded, is held
// strongly: it lives as long as the bridge, and the bridge's end joins its
// turn workers. Without it the assistant's requests are refused and the
// grant notices change nothing.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/library/library_state.hpp"
#include "app/member_profile/endpoint.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/output_service.hpp"
#include "app/services/peer_service.hpp"
#include "browser-bridge/server/bridge_hooks.hpp"
#include "mirl/web/state.hpp"

namespace app {

struct BridgeServices {
  std::string data_folder;
  std::weak_ptr<LibraryState> library;
  std::weak_ptr<PeerService> peer;
  std::weak_ptr<CloudWorker> cloud;
  std::weak_ptr<OutputService> output;
  member_profile::Endpoint member_profiles;
  std::weak_ptr<AppActivity> activity;
  std::shared_ptr<mirl::web::WebAssistantState> assistant;  // none: no browser assistant
  bool headless = false;  // DIVADI_SHOW_HEADLESS is exactly "1"
};

class AppBridgeLink final : public browser_bridge::server::BridgeHooks {
 public:
  explicit AppBridgeLink(BridgeServices services) : services_(std::move(services)) {}
  AppBridgeLink(const AppBridgeLink&) = delete;
  AppBridgeLink& operator=(const AppBridgeLink&) = delete;
  ~AppBridgeLink() override;

  std::optional<platform::WebFile> asset(std::string_view path) override;
  std::vector<std::string> features() override;
  core::Result<void> assistant_request(const browser_bridge::server::Claims& claims,
                                       const std::optional<std::string>& device_name, std::string_view path,
                                       const core::json::Value& body,
                                       std::shared_ptr<browser_bridge::stream::StreamSender> stream) override;
  void grants_active(std::string_view issuer, const std::vector<std::string>& grant_ids) override;
  void grant_revoked(std::string_view issuer, std::string_view grant_id) override;
  std::optional<bool> set_paused(bool paused) override;
  bool touch_activity() override;
  std::string bridge_name() override;
  std::optional<browser_bridge::server::WebServiceCredentials> access_token() override;
  std::optional<std::string> live_state() override;
  core::Result<core::json::Value> member_profile(const browser_bridge::server::Claims& claims,
                                                 const browser_bridge::server::ProfileRequest& request) override;
  core::Result<core::json::Value> profile_snapshot(const browser_bridge::server::Claims& claims,
                                                   const std::optional<browser_bridge::server::VerifiedTicket>& ticket,
                                                   const core::json::Value& request) override;
  core::Result<core::json::Value> route(const browser_bridge::server::Claims& claims, std::string_view path,
                                        const core::json::Value& body,
                                        const std::optional<std::string>& context) override;

 private:
  BridgeServices services_;
};

}  // namespace app
