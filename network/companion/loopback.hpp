#pragma once
// TCP on 127.0.0.1 for the companion link: the endpoint's listener and the
// asking side's connection with its short connect time-out.

#include <chrono>
#include <cstdint>
#include <optional>

#include "network/wire/socket.hpp"

namespace network::companion {

// How long an asker waits for the endpoint to take its connection; a
// refused connection on loopback fails at once.
inline constexpr std::chrono::milliseconds connect_timeout{200};

// A connection to 127.0.0.1:`port`, or none when it is not made within
// `timeout`.
[[nodiscard]] std::optional<wire::Socket> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace network::companion
