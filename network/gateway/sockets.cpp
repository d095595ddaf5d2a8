/*
 * Wraps the raw socket calls of the gateway: an interrupted send or receive is repeated, and
 * another failure ends the step as false or an empty optional. Sending and reading borrow the
 * descriptor and leave closing to the caller; the other two steps hand back a `Socket` of their
 * own.
 */
#include "network/gateway/sockets.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "network/https/service_test_hooks.hpp"
#include "network/wire/connect.hpp"
#include "network/wire/frame_io.hpp"

namespace network::gateway {

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // A send may take only part: of 10000 bytes with 4096 taken, the next round offers the other
    // 5904.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::optional<std::string> read_to_close(int fd, std::size_t limit) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const auto got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
    // Checked after each piece is added, so exactly `limit` bytes still pass, and the text
    // outgrows the limit by at most 4096 bytes before the answer is none.
    if (text.size() > limit) return std::nullopt;
  }
}

Socket second_handle(int fd) { return Socket(::fcntl(fd, F_DUPFD_CLOEXEC, 0)); }

std::optional<Socket> connect_proxy(std::string_view url, std::chrono::milliseconds connect_timeout,
                                    std::chrono::milliseconds io_timeout) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return std::nullopt;
  const auto address = https::parse_ipv4_address(url.substr(scheme.size()));
  // Only this computer's own proxy: the credentials go nowhere else.
  if (!address || (ntohl(address->sin_addr.s_addr) >> 24) != 127) return std::nullopt;
  std::array<std::uint8_t, 4> octets{};
  std::memcpy(octets.data(), &address->sin_addr, 4);
  auto socket = wire::connect_ipv4(octets, ntohs(address->sin_port), connect_timeout);
  if (!socket || !set_blocking(socket->get(), true) || !wire::set_socket_timeouts(socket->get(), io_timeout))
    return std::nullopt;
  return socket;
}

}  // namespace network::gateway
