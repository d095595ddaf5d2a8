/*
 * Answers the bridge's calls by forwarding them to the app, with little logic of its own: routes,
 * state versions and profile snapshots go to `bridge_routes`, assets, credentials and member
 * profiles to `webui`, and assistant calls towards `mirl::web`. The methods share `services_`,
 * whose weak pointers are mostly passed on as they are; `touch_activity` and `bridge_name` upgrade
 * theirs here. The assistant may be absent, so a method that dereferences it tests for that first.
 */
#include "app/services/bridge_link.hpp"

#include "app/bridge_routes/profile_snapshot.hpp"
#include "app/bridge_routes/route.hpp"
#include "app/bridge_routes/state_version.hpp"
#include "app/messages.hpp"
#include "app/services/web_assistant.hpp"
#include "app/webui/embedded_asset.hpp"
#include "app/webui/library_credentials.hpp"
#include "app/webui/member_profile.hpp"
#include "mirl/web/admission.hpp"
#include "mirl/web/grant_records.hpp"

namespace app {

namespace {

// Used by both `route` and `live_state`, so the two work on the same four services.
bridge_routes::RouteServices route_services(const BridgeServices& services) {
  return {services.library, services.peer, services.cloud, services.output};
}

// The fields are filled by position, so the order here must follow that of `SessionGrant`.
webui::SessionGrant session_grant(const browser_bridge::server::Claims& claims) {
  return {claims.service, claims.member, claims.writable, claims.namespace_};
}

}  // namespace

AppBridgeLink::~AppBridgeLink() {
  // The destructor's body runs before `services_` is destroyed, so the assistant's state still
  // exists while its workers finish.
  if (services_.assistant) mirl::web::join_turn_workers(*services_.assistant);
}

std::optional<platform::WebFile> AppBridgeLink::asset(std::string_view path) { return webui::embedded_asset(path); }

// "mirl-1" only while a browser's assistant request could get through: an
// assistant that is not paused and has its online access.
std::vector<std::string> AppBridgeLink::features() {
  std::vector<std::string> tags{"usb-samples-1", "show-mode-1", "show-mode-2", "agenda-1"};
  const auto& assistant = services_.assistant;
  // The pause is tested first, so `access()` is called only for an assistant that is not paused.
  // The tag describes this moment; a later request can still find things changed.
  if (assistant && !assistant->paused.load() && assistant->access()) tags.emplace_back("mirl-1");
  return tags;
}

core::Result<void> AppBridgeLink::assistant_request(const browser_bridge::server::Claims& claims,
                                                    const std::optional<std::string>& device_name,
                                                    std::string_view path, const core::json::Value& body,
                                                    std::shared_ptr<browser_bridge::stream::StreamSender> stream) {
  return web_assistant_request(services_.assistant, claims, device_name, path, body, std::move(stream));
}

void AppBridgeLink::grants_active(std::string_view issuer, const std::vector<std::string>& grant_ids) {
  if (services_.assistant) mirl::web::grants_active(*services_.assistant, issuer, grant_ids);
}

void AppBridgeLink::grant_revoked(std::string_view issuer, std::string_view grant_id) {
  if (services_.assistant) mirl::web::grant_revoked(*services_.assistant, issuer, grant_id);
}

// Gives back the previous setting, or none without an assistant. The exchange is one atomic step:
// when two calls pause a running assistant at once, only one of them gets false.
std::optional<bool> AppBridgeLink::set_paused(bool paused) {
  if (!services_.assistant) return std::nullopt;
  return services_.assistant->paused.exchange(paused);
}

bool AppBridgeLink::touch_activity() {
  const auto activity = services_.activity.lock();
  // False means either that the activity service is gone or that it answered false itself; the
  // caller cannot tell the two apart.
  return activity != nullptr && activity->touch_activity();
}

std::string AppBridgeLink::bridge_name() {
  const auto library = services_.library.lock();
  if (library == nullptr) return std::string(product_name);
  // The guard lives until the return value is built, so the name is read under the lock. A
  // poisoned lock gives the product name, as a library that is gone does.
  auto held = library->lock();
  if (held.poisoned()) return std::string(product_name);
  return (*held)->library_facts(0).name;
}

std::optional<browser_bridge::server::WebServiceCredentials> AppBridgeLink::access_token() {
  // Token and scope are moved out of one look-up, so they belong together.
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
  // Takes the data folder and the member-profile endpoint, which `route` does not get, but neither
  // the library nor the output service.
  return bridge_routes::profile_snapshot(
      {services_.data_folder, services_.cloud, services_.peer, services_.member_profiles}, claims, ticket, request);
}

// The unnamed last argument, `context` in the header, is not passed on, so it has no influence on
// the answer.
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
