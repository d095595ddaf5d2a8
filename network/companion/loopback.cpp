/*
 * Opens, accepts and recognises TCP connections that stay on this computer. A server calls
 * listen_on_loopback, asks listener_port which port it got, and tests callers with is_loopback; an
 * asker uses connect_loopback.
 */
#include "network/companion/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "network/wire/connect.hpp"

namespace network::companion {

std::optional<wire::Socket> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
  return wire::connect_ipv4({127, 0, 0, 1}, port, timeout);
}

std::optional<wire::Socket> listen_on_loopback(std::uint16_t port) {
  wire::Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const int reuse = 1;
  // SO_REUSEADDR has to be set before `bind` to have effect there. The chain stops at the first
  // failing call.
  if (!listener.valid() || ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0)
    return std::nullopt;
  return listener;
}

std::optional<std::uint16_t> listener_port(int listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // Asks the kernel, because after a bind to port 0 only the kernel knows the number it picked.
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  return ntohs(address.sin_port);
}

bool is_loopback(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
  }
  return false;
}

}  // namespace network::companion
