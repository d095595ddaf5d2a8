#pragma once
// The plain pump: the bytes of one direct (or uplink) tunnel between the
// proxy's client and its upstream, both ways, on the caller's thread alone.
// It waits in poll on both sockets and sends without waiting, so a tunnel
// starts no thread of its own and its first bytes (the client's TLS hello,
// sent the moment the 200 reply arrives) cross at once. Each direction
// holds at most one read (128 KiB) until the other side takes it and reads
// no more meanwhile: a slow reader slows its sender down through TCP
// instead of filling memory. The two buffers stay with the calling thread
// for its next tunnel.
//
// A tunnel ends as soon as either side ends its sending (after what that
// side sent has gone on; there is no half-close), fails, or once no byte
// moved either way for its idle limit, and never lives past its cap.

#include <chrono>
#include <cstdint>

#include "core/result.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

struct TunnelLimits {
  std::chrono::nanoseconds idle{std::chrono::seconds(60)};
  std::chrono::nanoseconds cap{std::chrono::hours(1)};
};

struct PumpCounts {
  std::uint64_t up = 0;    // client to upstream, 0 when that side failed
  std::uint64_t down = 0;  // upstream to client, likewise
};

// Carries both ways until the tunnel ends, then shuts both sockets down;
// "Tunnel gesloten" when a limit is zero. Takes over both sockets.
[[nodiscard]] core::Result<PumpCounts> pump_plain(Socket client, Socket upstream, TunnelLimits limits);

}  // namespace network::gateway
