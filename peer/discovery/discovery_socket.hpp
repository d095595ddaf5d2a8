#pragma once
// The UDP socket of LAN discovery: bound, non-blocking, allowed to
// broadcast. Sending and receiving never wait; their errors only end what
// this pass does with the socket.
//
// Thread rule: owned by the service thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/wire/socket.hpp"
#include "peer/config/seed.hpp"

namespace peer {

struct Datagram {
  std::array<std::uint8_t, 4> sender{};
  std::string bytes;  // at most the beacon buffer's 1,024 bytes
};

class DiscoverySocket {
 public:
  // None when the bind, the switch to non-blocking or SO_BROADCAST fails.
  [[nodiscard]] static std::optional<DiscoverySocket> open(const Seed& bind);

  // One datagram; a failure is dropped.
  void send(std::string_view text, const Seed& to) const;
  // What has come, up to `most` datagrams; stops at the first receive
  // error, an empty queue among them. A datagram from other than IPv4 is
  // counted but not returned.
  [[nodiscard]] std::vector<Datagram> receive(std::size_t most) const;

 private:
  explicit DiscoverySocket(network::wire::Socket socket) : socket_(std::move(socket)) {}
  network::wire::Socket socket_;
};

// A non-blocking TCP listener bound to `address`, and the port it got; none
// when it cannot be bound or its port cannot be read.
struct Listener {
  network::wire::Socket socket;
  std::uint16_t port = 0;
};
[[nodiscard]] std::optional<Listener> bind_listener(const Seed& address);

// One waiting connection, or none (an empty queue or any accept error).
[[nodiscard]] std::optional<network::wire::Socket> accept_waiting(const Listener& listener);

}  // namespace peer
