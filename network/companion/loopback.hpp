#pragma once
// TCP on 127.0.0.1 for the same-computer links (the companion link, the
// local onboarding link): the serving side's listener and peer check, and
// the asking side's connection with its short connect time-out.

#include <sys/socket.h>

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

// A listening socket on 127.0.0.1:`port` (0: the system picks one), or none.
// It takes a port whose earlier connections still wait out their close, so
// that a link can listen on its own port again after a pause.
[[nodiscard]] std::optional<wire::Socket> listen_on_loopback(std::uint16_t port = 0);

// The port a listener is bound to, or none.
[[nodiscard]] std::optional<std::uint16_t> listener_port(int listener);

// True for a peer on 127.0.0.0/8 or ::1.
[[nodiscard]] bool is_loopback(const sockaddr_storage& peer);

}  // namespace network::companion
