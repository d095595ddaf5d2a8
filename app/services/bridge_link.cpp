#include "app/services/bridge_link.hpp"

#include "app/bridge_routes/profile_snapshot.hpp"
#include "app/bridge_routes/route.hpp"
#include "app/bridge_routes/state_version.hpp"
#include "app/messages.hpp"
#include "app/webui/embedded_asset.hpp"
#include "app/webui/library_credentials.hpp"
#include "app/webui/member_profile.hpp"

namespace app {

namespace {

bridge_routes::RouteServices route_services(const BridgeServices& services) {
  return {services.library, services.peer, services.cloud, services.output};
}

webui::SessionGrant session_grant(const browser_bridge::server::Claims& claims) {
  return {claims.service, claims.member, claims.writable, claims.namespace_};
}

}  // namespace

std::optional<platform::WebFile> AppBridgeLink::asset(std::string_view path) { return webui::embedded_asset(path); }

std::vector<std::string> AppBridgeLink::features() {
  return {"usb-samples-1", "show-mode-1", "show-mode-2", "agenda-1"};
}

core::Result<void> AppBridgeLink::assistant_request(const browser_bridge::server::Claims&,
                                                    const std::optional<std::string>&, std::string_view,
                                                    const core::json::Value&,
                                                    std::shared_ptr<browser_bridge::stream::StreamSender>) {
  return core::fail(message::assistant_unavailable);
}

void AppBridgeLink::set_live_grants(std::string_view, const std::vector<std::string>&) {}

void AppBridgeLink::forget_grant(std::string_view, std::string_view) {}

std::optional<bool> AppBridgeLink::set_paused(bool) { return std::nullopt; }

bool AppBridgeLink::touch_activity() {
  const auto activity = services_.activity.lock();
  return activity != nullptr && activity->touch_activity();
}

std::string AppBridgeLink::bridge_name() {
  const auto library = services_.library.lock();
  if (library == nullptr) return std::string(product_name);
  auto held = library->lock();
  if (held.poisoned()) return std::string(product_name);
  return (*held)->library_facts(0).name;
}

std::optional<browser_bridge::server::WebServiceCredentials> AppBridgeLink::access_token() {
  auto credentials = webui::library_credentials(services_.cloud, services_.headless);
  if (!credentials) return std::nullopt;
  return browser_bridge::server::WebServiceCredentials{std::move(credentials->token), std::move(credentials->scope)};
}

std::optional<std::string> AppBridgeLink::live_state() {
  return bridge_routes::state_version(route_services(services_));
}

core::Result<core::json::Value> AppBridgeLink::profile_snapshot(
    const browser_bridge::server::Claims& claims, const std::optional<browser_bridge::server::VerifiedTicket>& ticket,
    const core::json::Value& request) {
  return bridge_routes::profile_snapshot(
      {services_.data_folder, services_.cloud, services_.peer, services_.member_profiles}, claims, ticket, request);
}

core::Result<core::json::Value> AppBridgeLink::route(const browser_bridge::server::Claims& claims,
                                                     std::string_view path, const core::json::Value& body,
                                                     const std::optional<std::string>&) {
  return bridge_routes::route(route_services(services_), claims, path, body);
}

core::Result<core::json::Value> AppBridgeLink::member_profile(const browser_bridge::server::Claims& claims,
                                                              const browser_bridge::server::ProfileRequest& request) {
  return webui::member_profile(session_grant(claims), request, services_.cloud, services_.data_folder,
                               services_.member_profiles);
}

}  // namespace app
