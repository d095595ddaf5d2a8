#pragma once
// The blocking socket steps of the gateway: modes and time-outs, whole
// writes that never raise SIGPIPE, and reads to the peer's close.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "network/gateway/state.hpp"
#include "platform/net/blocking.hpp"

namespace network::gateway {

using platform::set_blocking;
// Every byte, or false.
[[nodiscard]] bool send_all(int fd, std::string_view bytes);
// Everything until the peer closes, or none on an error, a time-out or more
// than `limit` bytes.
[[nodiscard]] std::optional<std::string> read_to_close(int fd, std::size_t limit);
// A second handle on the same connection (invalid on failure).
[[nodiscard]] Socket second_handle(int fd);

// A blocking connection to "http://<IPv4>:<port>" (loopback only), or none.
[[nodiscard]] std::optional<Socket> connect_proxy(std::string_view url, std::chrono::milliseconds connect_timeout,
                                                  std::chrono::milliseconds io_timeout);

}  // namespace network::gateway
