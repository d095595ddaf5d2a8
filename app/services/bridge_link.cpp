#include "app/services/bridge_link.hpp"

#include "app/messages.hpp"
#include "app/webui/embedded_asset.hpp"
#include "app/webui/library_credentials.hpp"
#include "app/webui/member_profile.hpp"

namespace app {

namespace {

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

// The bridge route dispatcher answers these three; until it is in place a
// browser learns that the function is not open to it.
std::optional<std::string> AppBridgeLink::live_state() { return std::nullopt; }

core::Result<core::json::Value> AppBridgeLink::profile_snapshot(const browser_bridge::server::Claims&,
                                                                const std::optional<std::string>&,
                                                                const core::json::Value&) {
  return core::fail(message::browser_route_refused);
}

core::Result<core::json::Value> AppBridgeLink::route(const browser_bridge::server::Claims&, std::string_view,
                                                     const core::json::Value&, const std::optional<std::string>&) {
  return core::fail(message::browser_route_refused);
}

core::Result<core::json::Value> AppBridgeLink::member_profile(const browser_bridge::server::Claims& claims,
                                                              const browser_bridge::server::ProfileRequest& request) {
  const auto profiles = services_.member_profiles.lock();
  if (profiles == nullptr) return core::fail(message::profiles_unavailable);
  const auto body = request.request.contains("body") ? request.request.at("body") : core::json::Value();
  return webui::member_profile(session_grant(claims), request.request, body, services_.cloud, services_.data_folder,
                               *profiles);
}

}  // namespace app
