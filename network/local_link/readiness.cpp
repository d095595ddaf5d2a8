/*
 * Runs one ping exchange as the initiating side of the channel and reduces every step to yes or
 * no. Each step needs the one before it, and the first failure ends the probe.
 */
#include "network/local_link/readiness.hpp"

#include <chrono>
#include <cstdint>

#include "network/companion/loopback.hpp"
#include "network/local_link/envelope.hpp"

namespace network::local_link {
namespace {

using core::json::Value;

constexpr std::chrono::milliseconds ping_connect_timeout{200};
constexpr std::uint32_t ping_timeout_s = 2;

}  // namespace

bool answers_ping(const Endpoint& endpoint, std::string_view label) {
  auto socket = network::companion::connect_loopback(endpoint.port, ping_connect_timeout);
  if (!socket) return false;
  auto session = network::wire::open_session(std::move(*socket), endpoint.key, true, label);
  if (!session || !network::wire::set_timeouts(session->socket(), ping_timeout_s) ||
      !network::wire::send_value(*session, Value{{"actor", "companion-readiness"}, {"body", ping_body()}}))
    return false;
  const auto reply = network::wire::receive_value(*session);
  if (!reply || !reply->is_object()) return false;
  const auto value = reply->find("value");
  // An error reply stops here, since it carries no `value`.
  if (value == reply->end() || !value->is_object()) return false;
  const auto ready = value->find("ready");
  // Compared as a JSON boolean, so a `ready` holding the text "true" does not count.
  return ready != value->end() && *ready == Value(true);
}

}  // namespace network::local_link
