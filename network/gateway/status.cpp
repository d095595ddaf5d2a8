/*
 * Reports as one JSON object whether online work can go out and by which road. status_snapshot
 * builds it from a GatewayState; probe_status uses that when this process holds a gateway, and
 * otherwise asks a proxy over a socket, with a fixed object for each way this can fail. The
 * snapshot copies the bridge list once and hands the copy to the route check, so availability and
 * route are judged on the same list. That check also writes: it clears a stored route it finds
 * stale.
 */
#include "network/gateway/status.hpp"

#include "core/json/reader.hpp"
#include "core/text/utf8.hpp"
#include "network/gateway/files.hpp"
#include "network/gateway/slot.hpp"
#include "network/gateway/sockets.hpp"

namespace network::gateway {
namespace {

using core::json::Value;

struct Identity {
  std::string group;
  core::crypto::Digest fingerprint{};
};

std::optional<Identity> identity_of(const std::optional<BandIdentity>& band) {
  if (!band) return std::nullopt;
  return Identity{band->group, core::crypto::sha256(std::string_view(reinterpret_cast<const char*>(band->key.data()),
                                                                     band->key.size()))};
}

// The route check: whether the stored route is still recent.
bool route_recent(GatewayState& state, bool enabled, const std::vector<BridgeEntry>& bridges) {
  // Everything the route is compared with is gathered before route_lock is taken, so none of these
  // calls runs under it.
  const auto now = state.clocks.monotonic();
  const auto network = state.network_status();
  const auto identity = identity_of(state.band_identity());
  const bool closing = state.closing;
  const bool sleeping = state.sleeping;
  const std::uint64_t generation = state.generation;
  const std::lock_guard lock(state.route_lock);
  if (!state.route) return false;
  const GatewayRoute& route = *state.route;
  // Another thread may store a route after the values above were read. Such a route is newer than
  // this view, so it is kept: with generation 6 read here, a route of 7 gives false but stays
  // stored, while one of 5 is dropped below.
  if (route.stored_at > now || route.generation > generation) return false;
  const bool listed = route.bridge && std::find(bridges.begin(), bridges.end(), *route.bridge) != bridges.end();
  // In the bridge role the route must name no bridge; otherwise it must name one that is still
  // listed.
  const bool recent = route.generation == generation && (enabled ? !route.bridge : listed) &&
                      now - route.stored_at <= route_lifetime && network_unchanged(route.network, network) &&
                      identity && identity->group == route.group && identity->fingerprint == route.key_fingerprint &&
                      !sleeping && !closing;
  if (!recent) state.route.reset();
  return recent;
}

Value fallback(bool asked) {
  Value value{{"available", false}, {"on_request", asked}};
  if (asked) value["error"] = probe_error;
  return value;
}

}  // namespace

std::string status_request(std::string_view password) {
  return "GET /divadi-status HTTP/1.1\r\nProxy-Authorization: " + proxy_credential(password) +
         "\r\nConnection: close\r\n\r\n";
}

Value status_snapshot(GatewayState& state) {
  const std::lock_guard meter_lock(state.meter_lock);
  const bool enabled = is_bridge_enabled(state);
  std::vector<BridgeEntry> bridges;
  {
    const std::lock_guard lock(state.bridges_lock);
    bridges = state.bridges;
  }
  const bool recent = route_recent(state, enabled, bridges);
  const bool paired = state.band_identity().has_value();
  // Read once, so that "active" and "standby" in one answer agree.
  const std::uint64_t active = state.active;
  return Value{
      {"abnormal_usage", state.meter.abnormal},
      {"active", active},
      {"availability_revision", state.availability_revision.load()},
      {"available", !bridges.empty()},
      {"band_paired", paired},
      {"bytes_today", state.meter.up + state.meter.down},
      {"enabled", enabled},
      {"mobile_route_recent", recent},
      {"mobile_tunnel_active", state.mobile_tunnels != 0 && !state.closing && !state.sleeping},
      {"requests_today", state.meter.requests},
      {"standby", enabled && active == 0},
      {"transferring", state.transferring != 0},
      {"via_bridge", state.via_bridge.load()},
  };
}

bool on_request() {
  const auto gateway = gateway_in_slot();
  if (gateway == nullptr) return false;
  if (is_bridge_enabled(*gateway)) return true;
  // Bridges count only while direct_ok is false; open_tunnel updates it after each direct attempt.
  if (gateway->direct_ok) return false;
  const std::lock_guard lock(gateway->bridges_lock);
  return !gateway->bridges.empty();
}

Value probe_status() {
  if (const auto gateway = gateway_in_slot()) {
    Value status = status_snapshot(*gateway);
    status["on_request"] = on_request();
    return status;
  }
  const auto config = read_client_config();
  // Without a config there is no proxy to ask, which is a plain "no" and carries no error text.
  if (!config) return fallback(false);
  const auto socket = connect_proxy(config->first, std::chrono::seconds(1), std::chrono::seconds(1));
  if (!socket || !send_all(socket->get(), status_request(config->second))) return fallback(true);
  // The request asks for Connection: close, so the end of the stream marks the end of the reply.
  const auto reply = read_to_close(socket->get(), 8192);
  if (!reply || !core::text::utf8::is_valid(*reply)) return fallback(true);
  const auto body_start = reply->find("\r\n\r\n");
  if (body_start == std::string::npos) return fallback(true);
  // Steps over the four bytes of the blank line: found at 60, the body starts at 64.
  auto body = core::json::read(std::string_view(*reply).substr(body_start + 4), 8192);
  if (!body) return fallback(true);
  return std::move(*body);
}

Value gateway_status() {
  const auto gateway = gateway_in_slot();
  if (gateway == nullptr) return Value{{"enabled", false}};
  return status_snapshot(*gateway);
}

}  // namespace network::gateway
