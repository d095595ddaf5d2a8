#pragma once
// The few socket steps of an RTP-MIDI session, over non-blocking IPv4 UDP
// sockets: which local address reaches a peer, two consecutive local
// ports, one whole datagram out, one datagram in without waiting.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

#include "core/result.hpp"
#include "output/rtpmidi/session_engine.hpp"
#include "platform/net/socket.hpp"

namespace output::rtpmidi {

// The local IPv4 address that the system routes `peer` through, from a
// probe socket connected to it: "MIDI-route niet beschikbaar" when that fails.
[[nodiscard]] core::Result<core::text::Ipv4> local_address_towards(Endpoint peer);

// Two non-blocking sockets on `local`, ports p and p + 1 (control, data),
// p even.
[[nodiscard]] core::Result<std::pair<platform::Socket, platform::Socket>> bind_port_pair(core::text::Ipv4 local);

// A blocking UDP socket bound to `address`:`port` (0: any free port);
// invalid when the system refused either step.
[[nodiscard]] platform::Socket bound_udp_socket(core::text::Ipv4 address, std::uint16_t port);

// The address and port a socket is bound to.
[[nodiscard]] std::optional<Endpoint> local_endpoint(const platform::Socket& socket);

// What one send of the datagram reported: the bytes that went out, or -1.
[[nodiscard]] long send_to(const platform::Socket& socket, Endpoint to, std::span<const std::uint8_t> bytes);
// True only when the whole datagram went out in one send.
[[nodiscard]] bool send_datagram(const platform::Socket& socket, Endpoint to, std::span<const std::uint8_t> bytes);

// Waits until a datagram is readable on one of `sockets` (true) or until
// `until` (false); a failed wait sleeps until then and reads as the time
// having run out.
[[nodiscard]] bool wait_readable(std::initializer_list<const platform::Socket*> sockets, Clock::time_point until);

struct Received {
  Endpoint from;
  std::size_t size = 0;
};
// One datagram into `buffer` (longer ones are cut), none when nothing waits,
// false in the result for any other receive error.
[[nodiscard]] std::optional<std::optional<Received>> receive_datagram(const platform::Socket& socket,
                                                                      std::span<std::uint8_t> buffer);

}  // namespace output::rtpmidi
