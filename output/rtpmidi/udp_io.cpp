/*
 * Wraps the IPv4 UDP socket calls so that callers deal in `Endpoint` values and never in sockaddr
 * structures. Set-up first asks the system which local address leads to the peer, then binds a
 * control and data pair on that address. After that, datagrams leave through `send_datagram`, and
 * a caller alternates `wait_readable` with `receive_datagram`, which itself never waits. No state
 * is kept here; each socket belongs to the caller that received it.
 */
#include "output/rtpmidi/udp_io.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "output/rtpmidi/messages.hpp"
#include "platform/net/blocking.hpp"

namespace output::rtpmidi {
namespace {

namespace msg = messages;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

constexpr int pair_attempts = 32;

// The address bytes are already in network order and are copied as they stand. The port is a host
// number and needs `htons`.
sockaddr_in to_sockaddr(core::text::Ipv4 address, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  std::memcpy(&a.sin_addr.s_addr, address.data(), 4);
  a.sin_port = htons(port);
  return a;
}

Endpoint from_sockaddr(const sockaddr_in& a) {
  Endpoint e;
  std::memcpy(e.address.data(), &a.sin_addr.s_addr, 4);
  e.port = ntohs(a.sin_port);
  return e;
}

platform::Socket udp_socket() { return platform::Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

bool bind_to(const platform::Socket& s, core::text::Ipv4 address, std::uint16_t port) {
  const auto a = to_sockaddr(address, port);
  return ::bind(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

core::Result<core::text::Ipv4> local_address_towards(Endpoint peer) {
  const auto probe = bound_udp_socket({0, 0, 0, 0}, 0);
  const auto to = to_sockaddr(peer.address, peer.port);
  if (!probe.valid() || ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
    return refuse(msg::route_unavailable);
  const auto local = local_endpoint(probe);
  if (!local) return refuse(msg::route_unavailable);
  return local->address;
}

// The system picks the control port and the code tries its neighbour: 50000 leads to 50001 for
// data, while 50001 is skipped. Since 65535 is odd, the plus one cannot wrap to 0.
core::Result<std::pair<platform::Socket, platform::Socket>> bind_port_pair(core::text::Ipv4 local) {
  for (int attempt = 0; attempt < pair_attempts; ++attempt) {
    auto control = bound_udp_socket(local, 0);
    if (!control.valid()) return refuse(msg::port_unavailable);
    const auto bound = local_endpoint(control);
    if (!bound) return refuse(msg::port_unavailable);
    // An odd control port counts as a used attempt, like 65535: peers pick
    // the socket of their answer by the port's parity (even: control), as
    // RTP-MIDI's port pairs are by convention, and answer an odd one from
    // the wrong port.
    if (bound->port % 2 != 0) continue;
    auto data = bound_udp_socket(local, static_cast<std::uint16_t>(bound->port + 1));
    // The neighbour port may be in use by another socket. That costs one attempt, whereas failing
    // to get any control port ends the search at once.
    if (!data.valid()) continue;
    if (!platform::set_blocking(control.get(), false) || !platform::set_blocking(data.get(), false))
      return refuse(msg::sockets_failed);
    return std::pair{std::move(control), std::move(data)};
  }
  return refuse(msg::no_port_pair);
}

platform::Socket bound_udp_socket(core::text::Ipv4 address, std::uint16_t port) {
  auto s = udp_socket();
  // Closing here leaves `valid()` as the one test for callers, whichever of the two steps failed.
  if (s.valid() && !bind_to(s, address, port)) s.close();
  return s;
}

std::optional<Endpoint> local_endpoint(const platform::Socket& s) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (::getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &length) != 0 || a.sin_family != AF_INET)
    return std::nullopt;
  return from_sockaddr(a);
}

long send_to(const platform::Socket& socket, Endpoint to, std::span<const std::uint8_t> bytes) {
  const auto a = to_sockaddr(to.address, to.port);
  return static_cast<long>(::sendto(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

// The sign is tested before the cast, because -1 as a `size_t` would be a huge number.
bool send_datagram(const platform::Socket& socket, Endpoint to, std::span<const std::uint8_t> bytes) {
  const auto n = send_to(socket, to, bytes);
  return n >= 0 && static_cast<std::size_t>(n) == bytes.size();
}

std::optional<std::optional<Received>> receive_datagram(const platform::Socket& socket,
                                                        std::span<std::uint8_t> buffer) {
  sockaddr_in from{};
  socklen_t length = sizeof from;
  // With MSG_TRUNC the call returns the datagram's real length: 2000 bytes into a 1024-byte buffer
  // give n = 2000, and the `min` below brings the size back to 1024.
  const auto n = ::recvfrom(socket.get(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                            reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) {
    // The outer optional is filled and the inner one empty, meaning nothing to read now. An
    // interrupted call counts as that too, so a signal does not end the session.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return std::optional<Received>{};
    return std::nullopt;
  }
  if (from.sin_family != AF_INET) return std::optional<Received>{Received{{}, 0}};
  return std::optional<Received>{Received{from_sockaddr(from), std::min(static_cast<std::size_t>(n), buffer.size())}};
}

bool wait_readable(std::initializer_list<const platform::Socket*> sockets, Clock::time_point until) {
  std::array<pollfd, 2> watched{};
  std::size_t count = 0;
  for (const auto* socket : sockets)
    if (count < watched.size()) watched[count++] = {socket->get(), POLLIN, 0};
  // Rounded up, so that 0.3 ms left becomes a 1 ms poll rather than 0, which would return before
  // `until`.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left <= 0) return false;
  const int ready = ::poll(watched.data(), count, static_cast<int>(left));
  // Without this sleep a poll that keeps failing would turn the caller's loop into a busy one.
  if (ready < 0) std::this_thread::sleep_until(until);
  return ready > 0;
}

}  // namespace output::rtpmidi
