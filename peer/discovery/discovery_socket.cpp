/*
 * Holds the IPv4 socket work of discovery: a non-blocking UDP socket that sends and collects
 * beacons, and a TCP listener for sessions. Opening either gives none when a required step fails.
 * Sending is best effort, as its result is discarded, and one receive call is bounded by the count
 * it is given.
 */
#include "peer/discovery/discovery_socket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "peer/discovery/beacon.hpp"
#include "platform/net/blocking.hpp"

namespace peer {
namespace {

sockaddr_in socket_address(const Seed& seed) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(seed.port);
  // The octets already stand in network byte order, so they are copied as they are; only the port
  // needs htons.
  std::memcpy(&address.sin_addr.s_addr, seed.address.data(), seed.address.size());
  return address;
}

}  // namespace

std::optional<DiscoverySocket> DiscoverySocket::open(const Seed& bind) {
  network::wire::Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::nullopt;
  const sockaddr_in address = socket_address(bind);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  const int on = 1;
  // Non-blocking mode is required: the loop in receive ends when recvfrom fails on an empty queue,
  // and a blocking socket would hang there instead. Without SO_BROADCAST the system refuses to
  // send to a broadcast address.
  if (!platform::set_blocking(socket.get(), false) ||
      ::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return std::nullopt;
  return DiscoverySocket(std::move(socket));
}

void DiscoverySocket::send(std::string_view text, const Seed& to) const {
  const sockaddr_in address = socket_address(to);
  (void)::sendto(socket_.get(), text.data(), text.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address);
}

std::vector<Datagram> DiscoverySocket::receive(std::size_t most) const {
  std::vector<Datagram> out;
  char buffer[max_beacon_bytes];
  // Skipped datagrams count towards `most` too, so the result may be shorter than the number read.
  for (std::size_t read = 0; read < most; ++read) {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    // A longer datagram is cut to the buffer, and then never reads as JSON.
    const ssize_t n = ::recvfrom(socket_.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    // Any error ends the loop, the ordinary one being an empty queue; what was collected so far is
    // still returned.
    if (n < 0) break;
    if (from.ss_family != AF_INET) continue;
    Datagram datagram;
    std::memcpy(datagram.sender.data(), &reinterpret_cast<const sockaddr_in&>(from).sin_addr.s_addr, 4);
    // A length of 0 is a valid empty datagram, not an end of stream, and is passed on with empty
    // bytes.
    datagram.bytes.assign(buffer, static_cast<std::size_t>(n));
    out.push_back(std::move(datagram));
  }
  return out;
}

std::optional<Listener> bind_listener(const Seed& at) {
  network::wire::Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return std::nullopt;
  // This must precede bind to have an effect. It lets a restarted listener take its port again
  // while old connections linger in TIME_WAIT.
  const int on = 1;
  (void)::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = socket_address(at);
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), 16) != 0)
    return std::nullopt;
  // With port 0 the system picks a free port, so the address is read back and the port actually
  // bound is returned.
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
  // A listener left blocking would only make accepts wait; the pass goes on.
  (void)platform::set_blocking(socket.get(), false);
  return Listener{std::move(socket), ntohs(address.sin_port)};
}

std::optional<network::wire::Socket> accept_waiting(const Listener& listener) {
  // On Linux the accepted socket does not inherit the listener's non-blocking mode, so it starts
  // out blocking. Nothing waiting on a non-blocking listener is an ordinary failure and gives
  // none.
  const int fd = ::accept4(listener.socket.get(), nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return network::wire::Socket(fd);
}

}  // namespace peer
