#include "network/gateway/responder.hpp"

#include <array>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/text/uuid.hpp"
#include "network/gateway/meter.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/tunnel.hpp"

namespace network::gateway {
namespace {

constexpr std::array<std::string_view, 4> open_members{"version", "target", "device", "mirl"};
constexpr core::json::RecordShape open_shape{"Open", open_members, core::json::Unknown::refuse, 4};

core::Result<void> refuse_target() { return core::fail("Alleen " + service_target() + " is toegestaan"); }

}  // namespace

std::optional<Open> parse_open(std::string_view text) {
  auto document = core::json::read_document(text, std::size_t{7} << 20);
  if (!document) return std::nullopt;
  auto reader = core::json::RecordReader::open(document->value, open_shape, &document->notes);
  if (!reader) return std::nullopt;
  auto version = reader->unsigned_number(0, 255);
  auto target = reader->text(1);
  auto device = reader->text(2);
  auto mirl = reader->flag(3);
  if (!version || !target || !device || !mirl) return std::nullopt;
  return Open{static_cast<std::uint8_t>(*version), std::move(*target), std::move(*device), *mirl};
}

std::string open_text(const Open& open) {
  const auto uuid = core::text::parse_uuid_text(open.device);
  const std::string device = uuid ? core::text::uuid_to_text(*uuid) : open.device;
  return "{\"version\":" + std::to_string(open.version) + ",\"target\":" + core::json::Value(open.target).dump() +
         ",\"device\":" + core::json::Value(device).dump() + ",\"mirl\":" + (open.mirl ? "true" : "false") + "}";
}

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
  const std::uint64_t generation = state.generation;
  const auto carried = [&]() -> core::Result<wire::TunnelCounts> {
    CORE_TRY(Socket uplink, state.connector->connect_uplink());
    const CountGuard mobile(state.mobile_tunnels);
    CORE_CHECK(wire::set_timeouts(session.socket(), 15));
    CORE_CHECK(wire::send_text(session, ready_answer));
    const NetworkStatus snapshot = state.network_status();
    remember_route(state, std::nullopt, *identity, snapshot, generation, state.clocks.monotonic());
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
  const CountGuard live(state->live_connections, std::adopt_lock);
  (void)serve_bridge(*state, std::move(socket));
}

}  // namespace network::gateway
