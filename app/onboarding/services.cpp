/*
 * Connects the onboarding actions to the real network and bridge functions and reads this device's
 * facts from the library. system_online_calls fills a table of replaceable functions, among them
 * the manifest check defined here, so actions reach the outside through that table.
 */
#include "app/onboarding/services.hpp"

#include "app/online/leader_library.hpp"
#include "app/onboarding/messages.hpp"
#include "browser-bridge/onboarding/envelope.hpp"
#include "browser-bridge/onboarding/service_client.hpp"
#include "browser-bridge/onboarding_local/client.hpp"
#include "cloud/constants.hpp"
#include "network/https/client.hpp"

namespace app::onboarding {
namespace {

constexpr std::chrono::seconds token_check_limit{10};

// The result has three levels: an error when no client could be set up, an empty optional when no
// answer came, and otherwise the status. A 401 is therefore a successful result holding 401, left
// for the caller to judge.
core::Result<std::optional<long>> system_manifest_status(const std::string& token) {
  network::https::ClientSettings settings;
  settings.timeouts.connect = token_check_limit;
  settings.timeouts.total = token_check_limit;
  settings.reply_limit = cloud::manifest_reply_most;
  const std::string url = std::string(cloud::service_origin) + std::string(cloud::base_path) + "manifest";
  const auto response = network::https::send(settings, {"GET", url, {{"Authorization", "Bearer " + token}}, {}, {}});
  if (!response) {
    if (response.error().kind == network::https::ErrorKind::setup) return core::fail(messages::internet_unavailable);
    return std::optional<long>();
  }
  return std::optional<long>(response->status);
}

}  // namespace

OnlineCalls system_online_calls() {
  return OnlineCalls{
      .call_service = browser_bridge::onboarding::call_onboarding_service,
      .run_action = browser_bridge::onboarding::run_action,
      .prepare_action = browser_bridge::onboarding::prepare_action,
      .leader_library = [](const Value& delivery) { return load_leader_library(delivery); },
      .get_document = [](std::string_view route, std::string_view token,
                         std::size_t limit) { return cloud_get_json(route, token, limit); },
      .manifest_status = system_manifest_status,
      .mixer = browser_bridge::onboarding_local::request,
      .start_discovery = [] { return browser_bridge::onboarding_discovery::start_browse(); },
  };
}

core::Result<DeviceFacts> device_facts(LibraryState& library) {
  auto held = library.lock();
  // Tested before the library is used, since a holder that failed may have left it half changed.
  if (held.poisoned()) return core::fail(messages::library_busy);
  const auto facts = (*held)->library_facts(0);
  // The facts are returned by value, so callers can use them after the lock is released.
  return DeviceFacts{facts.id, facts.name, facts.digest};
}

}  // namespace app::onboarding
