#pragma once
// An outgoing TCP connection to an IPv4 address with a connect time-out.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "network/wire/socket.hpp"

namespace network::wire {

// A connected socket (left non-blocking), or none when the connection is
// refused or not made within `timeout`; the system's reason is dropped. A
// `from` other than 0.0.0.0 is the local address the connection leaves from.
[[nodiscard]] std::optional<Socket> connect_ipv4(const std::array<std::uint8_t, 4>& address, std::uint16_t port,
                                                 std::chrono::milliseconds timeout,
                                                 const std::array<std::uint8_t, 4>& from = {});

}  // namespace network::wire
