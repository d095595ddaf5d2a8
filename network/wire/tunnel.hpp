#pragma once
// The tunnel: a plain TCP connection carried through an open session. Each
// read from the plain socket (1 to 60,000 bytes) becomes one frame at once,
// the session's counters running on; each frame from the channel goes to the
// plain socket. The first direction to end, or the time limit, ends both.
//
// Threads: the caller runs the downstream pump (channel to plain socket),
// "divadi-tun-up" the upstream pump, "divadi-tun-dog" the watchdog that takes
// both connections down. The transport state is shared behind one lock, held
// only around one encryption or decryption.

#include <chrono>
#include <cstdint>

#include "core/result.hpp"
#include "network/wire/session.hpp"
#include "network/wire/socket.hpp"

namespace network::wire {

struct TunnelCounts {
  std::uint64_t upstream = 0;    // plain bytes from the plain socket into the channel
  std::uint64_t downstream = 0;  // plain bytes from the channel to the plain socket
};

// Runs the tunnel until it ends; `limit` bounds its whole life and every read
// and write on both sockets. Takes over the session and the plain socket and
// closes both in every case. "Tunnel niet beschikbaar" when it cannot start
// (a limit of zero, a time-out a socket refuses, a handle or thread that
// cannot be had); nothing has then been sent on either socket.
[[nodiscard]] core::Result<TunnelCounts> pump_tunnel(WireSession session, Socket plain, std::chrono::nanoseconds limit);
// The same with two limits: the tunnel ends once no byte moved either way
// for `idle` (a trickle in either direction keeps it open, silence ends
// it), and `cap` bounds its whole life and every read and write.
[[nodiscard]] core::Result<TunnelCounts> pump_tunnel(WireSession session, Socket plain, std::chrono::nanoseconds idle,
                                                     std::chrono::nanoseconds cap);

// A second handle on the same connection, or "Tunnel niet beschikbaar".
[[nodiscard]] core::Result<Socket> tunnel_unavailable(int socket);

// The limit in whole milliseconds, a remainder rounding up, at most
// 4,294,967,295; 0 only for a limit of zero or less.
[[nodiscard]] std::uint64_t tunnel_timeout_ms(std::chrono::nanoseconds limit);

}  // namespace network::wire
