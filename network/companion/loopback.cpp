#include "network/companion/loopback.hpp"

#include "network/wire/connect.hpp"

namespace network::companion {

std::optional<wire::Socket> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
  return wire::connect_ipv4({127, 0, 0, 1}, port, timeout);
}

}  // namespace network::companion
