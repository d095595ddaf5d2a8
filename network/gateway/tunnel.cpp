/*
 * Carries one proxy CONNECT to the service host over one of three roads. open_tunnel picks the
 * road: direct only when told so, the uplink when this device is the bridge, else direct first and
 * a listed bridge after that fails. Each road connects its far side before it sends the 200 reply,
 * then gives the pump a second handle on the client, as the first stays the caller's. The bridge
 * and uplink roads note state.generation before connecting and pass it to remember_route, which
 * stores nothing if the number has moved on since.
 */
#include "network/gateway/tunnel.hpp"

#include <netdb.h>

#include <cstring>
#include <memory>

#include "core/maker_origin.hpp"
#include "core/text/uuid.hpp"
#include "network/gateway/messages.hpp"
#include "network/gateway/meter.hpp"
#include "network/gateway/responder.hpp"
#include "network/gateway/sockets.hpp"
#include "network/https/service_test_hooks.hpp"
#include "network/random_uuid.hpp"
#include "network/wire/connect.hpp"
#include "network/wire/frame_io.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/tunnel.hpp"

namespace network::gateway {
namespace {

using core::fail;

constexpr auto connect_timeout = std::chrono::seconds(2);
constexpr std::uint32_t channel_seconds = 15;
constexpr std::string_view no_road = "Geen internet en geen brug";

// Must stay the same hash as identity_of in status.cpp computes, since the route check compares
// the two; a difference would make every stored route look stale.
core::crypto::Digest fingerprint(const BandIdentity& identity) {
  return core::crypto::sha256(
      std::string_view(reinterpret_cast<const char*>(identity.key.data()), identity.key.size()));
}

// Left non-blocking: the plain pump waits in poll and never blocks on it.
std::optional<Socket> dial(const sockaddr_in& address) {
  std::array<std::uint8_t, 4> octets{};
  std::memcpy(octets.data(), &address.sin_addr, 4);
  return wire::connect_ipv4(octets, ntohs(address.sin_port), connect_timeout);
}

// Blocking, as the encrypted channel to a bridge reads and writes it.
std::optional<Socket> connect_to(const sockaddr_in& address) {
  auto socket = dial(address);
  if (!socket || !set_blocking(socket->get(), true)) return std::nullopt;
  return socket;
}

// Has no uplink, so uplink_road ends at connect_uplink with this error. release_uplink must still
// exist, because every TunnelGuard that holds an admission calls it on destruction.
class DesktopConnector final : public Connector {
 public:
  core::Result<Socket> connect_uplink() override { return fail("De internetbrug werkt op Android"); }
  void release_uplink() override {}
  core::Result<Socket> connect_direct() override {
    // A test address replaces the lookup entirely: if it cannot be reached, the real host is not
    // tried.
    if (const auto test = https::service_test_address()) {
      if (auto socket = dial(*test)) return std::move(*socket);
      return fail(no_road);
    }
    addrinfo hints{};
    // IPv4 only, because the loop below reads each result as a sockaddr_in.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(std::string(core::maker_host).c_str(), "443", &hints, &found) != 0) return fail(no_road);
    std::optional<Socket> socket;
    // Stops at the first address that connects. The time-out applies to each in turn, so three
    // dead addresses can take about 6 s.
    for (const addrinfo* a = found; a != nullptr && !socket; a = a->ai_next)
      socket = dial(*reinterpret_cast<const sockaddr_in*>(a->ai_addr));
    ::freeaddrinfo(found);
    if (!socket) return fail(no_road);
    return std::move(*socket);
  }
};

// Writes the 200 reply and hands the client over to the plain pump.
core::Result<void> carry_direct(GatewayState& state, int client, Socket upstream, TunnelLimits limits,
                                TunnelReport& report) {
  if (!send_all(client, connect_established)) return fail(messages::connection_closed);
  // Set only once the reply is out, so an earlier failure still leaves the caller free to send an
  // error reply.
  report.answered = true;
  Socket handle = second_handle(client);
  if (!handle.valid()) return fail(messages::connection_closed);
  CORE_TRY(auto counts, pump_plain(std::move(handle), std::move(upstream), limits));
  (void)counts;
  return core::ok();
}

// The first listed bridge that completes the handshake with the band key.
std::optional<std::pair<BridgeEntry, wire::WireSession>> reach_bridge(GatewayState& state,
                                                                      const BandIdentity& identity) {
  // Works on a copy, so bridges_lock is not held through connects and handshakes that may take
  // seconds.
  std::vector<BridgeEntry> bridges;
  {
    const std::lock_guard lock(state.bridges_lock);
    bridges = state.bridges;
  }
  for (const auto& bridge : bridges) {
    auto socket = connect_to(bridge.addr);
    // An unreachable bridge, like one that fails the handshake below, only moves the search to the
    // next in the list.
    if (!socket) continue;
    auto session = wire::open_session(std::move(*socket), identity.key, true, wire::labels::gateway);
    if (session) return std::pair{bridge, std::move(*session)};
  }
  return std::nullopt;
}

core::Result<void> bridge_road(GatewayState& state, int client, TunnelLimits limits, bool mirl, TunnelReport& report) {
  state.direct_ok = false;
  report.bridge_tried = true;
  clear_route(state);
  // Noted before the slow steps, so that a change during the connect or handshake keeps
  // remember_route from storing this route.
  const std::uint64_t generation = state.generation;
  const auto identity = state.band_identity();
  if (!identity) return fail(no_road);
  const NetworkStatus snapshot = state.network_status();
  auto reached = reach_bridge(state, *identity);
  if (!reached) return fail(no_road);
  auto& [bridge, session] = *reached;
  std::string device;
  {
    const std::lock_guard lock(state.settings_lock);
    device = state.settings.id;
  }
  // Set before the open request, so that a bridge that goes silent cannot hold up the exchange for
  // good.
  CORE_CHECK(wire::set_timeouts(session.socket(), channel_seconds));
  CORE_CHECK(wire::send_text(session, open_text(Open{1, service_target(), device, mirl})));
  CORE_TRY(const auto answer, wire::receive_value(session));
  // A non-object answer becomes end() and is refused by the same test as a missing member. Only a
  // boolean true passes; {"ready": 1} is refused.
  const auto ready = answer.is_object() ? answer.find("ready") : answer.end();
  if (ready == answer.end() || !ready->is_boolean() || !ready->get<bool>()) return fail("Brug niet beschikbaar");
  state.via_bridge = true;
  const CountGuard mobile(state.mobile_tunnels);
  remember_route(state, bridge, *identity, snapshot, generation, state.clocks.monotonic());
  if (!send_all(client, connect_established)) return fail(messages::connection_closed);
  report.answered = true;
  Socket handle = second_handle(client);
  if (!handle.valid()) return fail(messages::connection_closed);
  CORE_TRY(const auto counts, wire::pump_tunnel(std::move(session), std::move(handle), limits.idle, limits.cap));
  (void)counts;
  // Stamps the route again when the tunnel ends. After a five-minute tunnel the first stamp is 300
  // s old, far past route_lifetime, although the road worked until now.
  if (network_unchanged(snapshot, state.network_status()))
    remember_route(state, bridge, *identity, snapshot, generation, state.clocks.monotonic());
  return core::ok();
}

core::Result<void> uplink_road(GatewayState& state, int client, TunnelLimits limits, TunnelReport& report) {
  const auto identity = state.band_identity();
  if (!identity) return fail(messages::band_link_missing);
  // This handle goes into state.connections under the guard; the pump gets another one further
  // down.
  Socket admitted = second_handle(client);
  if (!admitted.valid()) return fail(messages::tunnel_closed);
  // The guard must live to the end of the function: its destructor removes the connection, frees
  // the place and releases the uplink.
  CORE_TRY(const auto guard, admit_tunnel(state, std::move(admitted)));
  clear_route(state);
  const std::uint64_t generation = state.generation;
  CORE_TRY(Socket uplink, state.connector->connect_uplink());
  const CountGuard mobile(state.mobile_tunnels);
  state.via_bridge = true;
  if (!send_all(client, connect_established)) return fail(messages::tunnel_closed);
  report.answered = true;
  const NetworkStatus snapshot = state.network_status();
  // No bridge in the route means this device's own uplink, which the route check accepts only in
  // the bridge role.
  remember_route(state, std::nullopt, *identity, snapshot, generation, state.clocks.monotonic());
  Socket handle = second_handle(client);
  if (!handle.valid()) return fail(messages::tunnel_closed);
  CORE_TRY(const auto counts, pump_plain(std::move(handle), std::move(uplink), limits));
  if (network_unchanged(snapshot, state.network_status()))
    remember_route(state, std::nullopt, *identity, snapshot, generation, state.clocks.monotonic());
  std::string device;
  {
    const std::lock_guard lock(state.settings_lock);
    device = state.settings.id;
  }
  // Only traffic carried in the bridge role is recorded; the other two roads discard their counts.
  record_transfer(state, device, counts.up, counts.down);
  return core::ok();
}

}  // namespace

TunnelLimits tunnel_limits(bool mirl) { return {mirl ? std::chrono::seconds(180) : std::chrono::seconds(60)}; }

core::Result<void> open_tunnel(bool direct_only, GatewayState& state, int client, TunnelLimits limits, bool mirl,
                               TunnelReport& report) {
  // This road updates direct_ok in both outcomes but leaves the stored route and the generation
  // alone.
  if (direct_only) {
    auto upstream = state.connector->connect_direct();
    state.direct_ok = upstream.ok();
    if (!upstream) return core::unexpected(upstream.take_error());
    return carry_direct(state, client, std::move(*upstream), limits, report);
  }
  // Tested before the direct attempt, so a device in the bridge role takes its uplink and never
  // falls through to another bridge.
  if (is_bridge_enabled(state)) return uplink_road(state, client, limits, report);
  if (auto upstream = state.connector->connect_direct()) {
    // Raised before the route is cleared, so a bridge tunnel still running cannot put its route
    // back: it noted 7, finds 8 and stores nothing.
    ++state.generation;
    clear_route(state);
    state.direct_ok = true;
    state.via_bridge = false;
    return carry_direct(state, client, std::move(*upstream), limits, report);
  }
  return bridge_road(state, client, limits, mirl, report);
}

TunnelGuard::~TunnelGuard() {
  // A moved-from guard has a null state_ and must undo nothing, or one admission would be given
  // back twice.
  if (state_ == nullptr) return;
  {
    const std::lock_guard lock(state_->connections_lock);
    state_->connections.erase(id_);
  }
  --state_->active;
  state_->connector->release_uplink();
}

core::Result<TunnelGuard> admit_tunnel(GatewayState& state, Socket socket) {
  // Counts first and compares the old value, so two callers cannot both take the last place. With
  // 3 active the old value 3 is admitted; the next caller gets 4, is refused and takes its count
  // back.
  if (state.active.fetch_add(1) >= most_admitted) {
    --state.active;
    return fail("Brug is bezet");
  }
  const auto id = random_uuid();
  if (!id) {
    // No guard exists yet, so the count is undone by hand.
    --state.active;
    return fail("Brug bezet");
  }
  // Built before the lock is taken, so that if the insertion throws, the lock is released before
  // the guard's destructor takes it again.
  TunnelGuard guard(state, core::text::uuid_to_text(*id));
  const std::lock_guard lock(state.connections_lock);
  state.connections[guard.id()] = std::move(socket);
  return guard;
}

void remember_route(GatewayState& state, const std::optional<BridgeEntry>& bridge, const BandIdentity& identity,
                    const NetworkStatus& snapshot, std::uint64_t generation, Monotonic::time_point at) {
  const auto unchanged = [&] { return state.generation == generation && !state.closing && !state.sleeping; };
  if (!unchanged()) return;
  const auto now = state.band_identity();
  // The band may have been paired anew while the tunnel ran; a route belongs to one group and one
  // key.
  if (!now || now->group != identity.group || fingerprint(*now) != fingerprint(identity)) return;
  const bool enabled = is_bridge_enabled(state);
  // Reads as two cases: a bridge route is refused if this device is now a bridge itself or the
  // bridge is no longer listed, an uplink route if the bridge role is off.
  if (bridge ? enabled || !bridge_listed(state, *bridge) : !enabled) return;
  if (!network_unchanged(snapshot, state.network_status())) return;
  const std::lock_guard lock(state.route_lock);
  // Tested again under the lock, because the checks above take time in which the generation,
  // closing or sleeping may change.
  if (!unchanged()) return;
  state.route = GatewayRoute{identity.group, fingerprint(identity), bridge, at, snapshot, generation};
}

std::shared_ptr<Connector> desktop_connector() { return std::make_shared<DesktopConnector>(); }

}  // namespace network::gateway
