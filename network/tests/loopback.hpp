#pragma once
// Connected TCP sockets on 127.0.0.1 for the tests, and a listener that a
// peer process connects to.

#include <cstdint>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "network/wire/socket.hpp"

namespace network::test {

using wire::Socket;

// A listener on 127.0.0.1 at a free port, and that port.
inline std::pair<Socket, std::uint16_t> listen_on_loopback() {
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener.get(), 4);
  socklen_t length = sizeof address;
  ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return {std::move(listener), ntohs(address.sin_port)};
}

inline Socket connect_to_loopback(std::uint16_t port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Socket();
  return socket;
}

// Both ends of one TCP connection on loopback.
inline std::pair<Socket, Socket> tcp_pair() {
  auto [listener, port] = listen_on_loopback();
  Socket client = connect_to_loopback(port);
  Socket server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  return {std::move(client), std::move(server)};
}

}  // namespace network::test
