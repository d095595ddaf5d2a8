#pragma once
// A sibling app's end of the loopback datagrams in tests: a socket on a
// free port of 127.0.0.1 that receives with a time limit.

#include <optional>
#include <string>

#include "output/routes/udp_socket.hpp"

namespace output::testing {

class UdpPeer {
 public:
  UdpPeer() : socket_(bind_loopback_udp(loopback_ipv4, 0).value()) {}
  [[nodiscard]] std::uint16_t port() const { return socket_.local_port(); }
  // The next datagram's bytes, or none within `milliseconds`.
  std::optional<std::string> next(int milliseconds = 300) {
    if (socket_.wait_readable(milliseconds) != true) return std::nullopt;
    auto datagram = socket_.receive(70'000);
    if (!datagram) return std::nullopt;
    return datagram->bytes;
  }
  bool send(std::uint16_t to, const std::string& bytes) { return socket_.send_to_loopback(to, bytes); }

 private:
  UdpSocket socket_;
};

}  // namespace output::testing
