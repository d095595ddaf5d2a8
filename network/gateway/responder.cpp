/*
 * Answers one tunnel request from the band and carries its bytes to an uplink. The socket moves
 * into a session opened with the band key, the one message read from it is checked, and only then
 * is a tunnel admitted and the uplink dialled. A step that fails comes back as a result, which the
 * connection wrapper discards. The shared state supplies the identity, clock and counters.
 */
#include "network/gateway/responder.hpp"

#include "core/text/uuid.hpp"
#include "network/gateway/meter.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/tunnel.hpp"

namespace network::gateway {
namespace {

core::Result<void> refuse_target() { return core::fail("Alleen " + service_target() + " is toegestaan"); }

}  // namespace

core::Result<void> serve_bridge(GatewayState& state, Socket socket) {
  if (!set_blocking(socket.get(), true)) return core::fail(wire::messages::tunnel_unavailable);
  if (!is_bridge_enabled(state) || state.sleeping) return core::fail("Brug staat uit");
  const auto identity = state.band_identity();
  if (!identity) return core::fail("Geen bandkoppeling");
  CORE_TRY(auto session, wire::open_session(std::move(socket), identity->key, false, wire::labels::gateway));
  CORE_TRY(const auto text, wire::receive_text(session));
  const auto open = parse_open(text);
  if (!open) return core::fail(wire::messages::data_unrecognised);
  if (open->version != 1 || open->target != service_target() || !core::text::is_uuid_text(open->device))
    return refuse_target();
  const TunnelLimits limits = tunnel_limits(open->mirl);
  CORE_TRY(Socket admitted, wire::tunnel_unavailable(session.socket()));
  CORE_TRY(const auto guard, admit_tunnel(state, std::move(admitted)));
  const auto start = state.clocks.monotonic();
  clear_route(state);
  // Read before dialling and passed with both routes below, so a sleep or band change during the
  // tunnel leaves them with an older number than the state's.
  const std::uint64_t generation = state.generation;
  // A lambda, so that a failing step ends only the carrying: its error lands in `carried`, and the
  // route is cleared below before the error goes on.
  const auto carried = [&]() -> core::Result<wire::TunnelCounts> {
    CORE_TRY(Socket uplink, state.connector->connect_uplink());
    const CountGuard mobile(state.mobile_tunnels);
    CORE_CHECK(wire::set_timeouts(session.socket(), 15));
    CORE_CHECK(wire::send_text(session, ready_answer));
    const NetworkStatus snapshot = state.network_status();
    remember_route(state, std::nullopt, *identity, snapshot, generation, state.clocks.monotonic());
    // Dialling and the answer count against the cap: with 3600 s and 12 s spent, 3588 s are left.
    // Past the cap it is zero, not negative.
    const auto left = std::max(limits.cap - (state.clocks.monotonic() - start), std::chrono::nanoseconds::zero());
    CORE_TRY(auto counts, wire::pump_tunnel(std::move(session), std::move(uplink), limits.idle, left));
    if (network_unchanged(snapshot, state.network_status()))
      remember_route(state, std::nullopt, *identity, snapshot, generation, state.clocks.monotonic());
    return counts;
  }();
  if (!carried) {
    clear_route(state);
    return core::unexpected(carried.error());
  }
  // Up is toward the web service: what came out of the channel.
  record_transfer(state, open->device, carried->downstream, carried->upstream);
  return core::ok();
}

void serve_bridge_connection(std::shared_ptr<GatewayState> state, Socket socket) {
  // The accepting side has already added this connection to the count, so the guard only takes it
  // off.
  const CountGuard live(state->live_connections, std::adopt_lock);
  (void)serve_bridge(*state, std::move(socket));
}

}  // namespace network::gateway
