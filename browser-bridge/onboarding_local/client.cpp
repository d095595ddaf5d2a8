/*
 * Passes an onboarding request to the mixlane app on this computer and returns its answer. The app
 * is started if needed, then its link file is polled until the endpoint in it answers a ping; that
 * endpoint's port and key open the session for a single request and reply. Each stage returns its
 * own failure at once, and no connection is kept for a later call.
 */
#include "browser-bridge/onboarding_local/client.hpp"

#include <optional>
#include <thread>

#include "browser-bridge/onboarding_local/link_file.hpp"
#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/onboarding_local/request.hpp"
#include "network/companion/apps.hpp"
#include "network/companion/ensure.hpp"
#include "network/companion/loopback.hpp"
#include "network/local_link/readiness.hpp"
#include "network/wire/labels.hpp"
#include "platform/data_folder.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::fail;
using core::json::Value;
using network::companion::CompanionApp;

constexpr std::chrono::milliseconds request_connect_timeout{800};
constexpr std::chrono::milliseconds retry_pause{100};
constexpr std::uint32_t change_timeout_s = 45;
constexpr std::uint32_t request_timeout_s = 12;

// One readiness attempt: the endpoint of the file that answered it.
std::optional<Endpoint> ping_once() {
  // Path and file are read anew at each attempt, because an app that is still starting may not
  // have written its endpoint yet.
  const auto path = mixer_link_file();
  if (!path) return std::nullopt;
  const auto endpoint = read_link_file(*path);
  if (!endpoint || !network::local_link::answers_ping(*endpoint, network::wire::labels::onboarding))
    return std::nullopt;
  return *endpoint;
}

core::Result<Endpoint> wait_until_ready() {
  // The deadline is looked at after an attempt, so at least one ping is tried and the last may end
  // somewhat past the deadline.
  const auto deadline = std::chrono::steady_clock::now() + readiness_wait;
  while (true) {
    if (auto endpoint = ping_once()) return *endpoint;
    if (std::chrono::steady_clock::now() > deadline) return fail(messages::mixer_not_ready);
    std::this_thread::sleep_for(retry_pause);
  }
}

}  // namespace

core::Result<std::string> mixer_link_file() {
  auto sources = platform::data_folder_sources_from_environment();
  // Drops the override folder, so that the path follows from the remaining sources and mixlane's
  // own folder name.
  sources.override_folder.reset();
  const std::string name =
      std::string(platform::data_folder_prefix) + std::string(network::companion::app_id(CompanionApp::mixlane));
  CORE_TRY(const std::string folder, platform::resolve_data_folder(sources, name));
  return platform::file_in(folder, link_file_name);
}

core::Result<Value> request(const Value& request) {
  CORE_CHECK(network::companion::ensure_app_running(CompanionApp::mixlane));
  CORE_TRY(const Endpoint endpoint, wait_until_ready());
  // Checked after the wait, so an app that is not ready is reported before a malformed request. It
  // must stay ahead of the lookup of op below, which cannot add a missing member to a const value.
  CORE_CHECK(parse_request(request));
  auto socket = network::companion::connect_loopback(endpoint.port, request_connect_timeout);
  if (!socket) return fail(messages::other_app_inactive);
  CORE_TRY(auto session,
           network::wire::open_session(std::move(*socket), endpoint.key, true, network::wire::labels::onboarding));
  const bool change = request["op"] == "identity-change";
  // An identity change gets 45 seconds, other requests 12; both replace the much shorter limit
  // used for connecting.
  CORE_CHECK(network::wire::set_timeouts(session.socket(), change ? change_timeout_s : request_timeout_s));
  CORE_CHECK(network::wire::send_value(session, Value{{"actor", "native-setlist-onboarding"}, {"body", request}}));
  CORE_TRY(const Value reply, network::wire::receive_value(session));
  return answer_of(reply);
}

}  // namespace browser_bridge::onboarding_local
