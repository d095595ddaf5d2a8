/*
 * Wraps one IPv4 UDP descriptor under a single owner and turns system call results into values.
 * bind_loopback_udp makes the socket, the caller then sends, waits and receives on it, and the
 * destructor closes it. Addresses and ports are in host order for callers and change to network
 * order only around the system calls.
 */
#include "output/routes/udp_socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/files/atomic_write.hpp"

namespace output {
namespace {

sockaddr_in ipv4(std::uint32_t address, std::uint16_t port) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  out.sin_addr.s_addr = htonl(address);
  return out;
}

}  // namespace

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were overwritten unclosed; the self-assignment
    // test keeps it from being closed and then kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

core::Result<void> UdpSocket::make_nonblocking() {
  const int flags = ::fcntl(fd_, F_GETFL);
  // The present flags are read first and extended, so setting O_NONBLOCK does not clear the
  // others.
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return core::fail(core::files::os_error_text(errno));
  return core::ok();
}

bool UdpSocket::send_to_loopback(std::uint16_t port, std::string_view bytes) {
  const sockaddr_in to = ipv4(loopback_ipv4, port);
  const ssize_t sent =
      ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // The sign is tested before the cast, since -1 would turn into a huge size. An empty datagram
  // succeeds with 0 bytes sent.
  return sent >= 0 && static_cast<std::size_t>(sent) == bytes.size();
}

core::Expected<Datagram, ReceiveError> UdpSocket::receive(std::size_t limit) {
  Datagram datagram;
  datagram.bytes.resize(limit);
  sockaddr_in from{};
  socklen_t from_size = sizeof from;
  // MSG_DONTWAIT makes this call return at once even on a socket that was never made nonblocking.
  const ssize_t n =
      ::recvfrom(fd_, datagram.bytes.data(), limit, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_size);
  if (n < 0) {
    const bool later = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    return core::unexpected(later ? ReceiveError::would_block : ReceiveError::failed);
  }
  datagram.bytes.resize(static_cast<std::size_t>(n));
  datagram.address = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
  datagram.port = from.sin_family == AF_INET ? ntohs(from.sin_port) : 0;
  return datagram;
}

std::optional<bool> UdpSocket::wait_readable(int milliseconds) {
  pollfd entry{fd_, POLLIN, 0};
  const int ready = ::poll(&entry, 1, milliseconds);
  if (ready < 0) return errno == EINTR ? std::optional<bool>(false) : std::nullopt;
  if (ready == 0) return false;
  // Other conditions, such as POLLERR, still count as readable, so the next receive meets the
  // error and reports it.
  if ((entry.revents & POLLNVAL) != 0) return std::nullopt;
  return true;
}

std::uint16_t UdpSocket::local_port() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

core::Result<UdpSocket> bind_loopback_udp(std::uint32_t address, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return core::fail(core::files::os_error_text(errno));
  // The object owns the descriptor from here on, so a failed bind closes it on return; the error
  // text is built before that close can change errno.
  UdpSocket socket(fd);
  const sockaddr_in local = ipv4(address, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    return core::fail(core::files::os_error_text(errno));
  return socket;
}

}  // namespace output
