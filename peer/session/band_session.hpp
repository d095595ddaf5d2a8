#pragma once
// One band session on a TCP connection: the peer's and the own address are
// checked, the band key read, the encrypted channel opened, and then the
// session hub's steps run over it. The socket is closed on every path.
//
// Thread rule: runs on the session's own thread, holding no lock while it
// waits on the socket.

#include <array>
#include <cstdint>

#include "core/result.hpp"
#include "network/wire/socket.hpp"
#include "peer/steps/session_parts.hpp"

namespace peer {

// The peer's IPv4 address, which must be local (10/8, 127/8, 169.254/16,
// 172.16/12, 192.168/16): "Netwerkadres ontbreekt" when the socket has
// none, "Alleen lokale IPv4-verbindingen toegestaan" for IPv6 (mapped IPv4
// too) and for any other address.
[[nodiscard]] core::Result<std::array<std::uint8_t, 4>> peer_ipv4(int socket);

// The socket's own IPv4 address, of any range: "Lokaal adres ontbreekt", or
// the IPv4-only text for IPv6.
[[nodiscard]] core::Result<std::array<std::uint8_t, 4>> local_ipv4(int socket);

// `context`'s addresses are filled in here.
[[nodiscard]] core::Result<void> session_hub(SessionContext context, network::wire::Socket socket);

}  // namespace peer
