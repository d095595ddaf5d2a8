#pragma once
// Gateway tunnels: one CONNECT of the local proxy carried to the web service
// host on port 443, directly or through a band bridge (the encrypted channel
// with the gateway label and the band key), or over this device's uplink
// when it is the band's bridge (never on this platform). The bytes are an
// opaque TLS stream; the gateway never reads them.
//
// Limits: a running tunnel ends once no byte moved either way for its idle
// limit (60 s, 180 s for assistant traffic), so a trickle keeps a stream
// open and silence ends it; no tunnel outlives one hour. At most four
// tunnels are admitted for the bridge role at once.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "network/gateway/proxy_head.hpp"
#include "network/gateway/pump.hpp"
#include "network/gateway/state.hpp"
#include "network/wire/session.hpp"

namespace network::gateway {

inline constexpr std::string_view connect_established = "HTTP/1.1 200 Connection Established\r\n\r\n";
static_assert(connect_established.size() == 39);
inline constexpr std::size_t most_admitted = 4;

[[nodiscard]] TunnelLimits tunnel_limits(bool mirl);

struct TunnelReport {
  // The tunnel gave up the direct road and tried band bridges.
  bool bridge_tried = false;
  // The 200 reply went out: a later failure may only close the connection.
  bool answered = false;
};

// Carries one CONNECT on `client` (which stays the caller's to close).
[[nodiscard]] core::Result<void> open_tunnel(bool direct_only, GatewayState& state, int client, TunnelLimits limits,
                                             bool mirl, TunnelReport& report);

// The admission of one bridge-role tunnel; releasing it undoes the
// admission and closes the entered socket.
class TunnelGuard {
 public:
  TunnelGuard(GatewayState& state, std::string id) : state_(&state), id_(std::move(id)) {}
  TunnelGuard(TunnelGuard&& other) noexcept : state_(std::exchange(other.state_, nullptr)), id_(std::move(other.id_)) {}
  TunnelGuard(const TunnelGuard&) = delete;
  TunnelGuard& operator=(const TunnelGuard&) = delete;
  TunnelGuard& operator=(TunnelGuard&&) = delete;
  ~TunnelGuard();
  [[nodiscard]] const std::string& id() const { return id_; }

 private:
  GatewayState* state_;
  std::string id_;
};
// "Brug is bezet" when four are admitted (the socket is then closed).
[[nodiscard]] core::Result<TunnelGuard> admit_tunnel(GatewayState& state, Socket socket);

// Stores the route when nothing changed since `generation` was noted.
void remember_route(GatewayState& state, const std::optional<BridgeEntry>& bridge, const BandIdentity& identity,
                    const NetworkStatus& snapshot, std::uint64_t generation, Monotonic::time_point at);

// The desktop connector: a direct TCP connection to the web service host
// (or DIVADI_SERVICE_TEST_ADDRESS), 2 s per resolved address; no uplink.
[[nodiscard]] std::shared_ptr<Connector> desktop_connector();

}  // namespace network::gateway
