/*
 * Opens a TCP connection whose wait has a limit: the attempt is started on a non-blocking socket,
 * and poll then waits for its outcome.
 */
#include "network/wire/connect.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace network::wire {

namespace {

bool bound_to(const Socket& socket, const std::array<std::uint8_t, 4>& from) {
  if (from == std::array<std::uint8_t, 4>{}) return true;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // The four bytes are already in network order, so they are copied as they stand. The port stays
  // 0, which lets the system choose one.
  std::memcpy(&local.sin_addr.s_addr, from.data(), from.size());
  return ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

}  // namespace

std::optional<Socket> connect_ipv4(const std::array<std::uint8_t, 4>& address, std::uint16_t port,
                                   std::chrono::milliseconds timeout, const std::array<std::uint8_t, 4>& from) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid() || !bound_to(socket, from)) return std::nullopt;
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  std::memcpy(&target.sin_addr.s_addr, address.data(), address.size());
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    // On a non-blocking socket this error means the attempt is under way; any other has already
    // ended it.
    if (errno != EINPROGRESS) return std::nullopt;
    pollfd waiting{socket.get(), POLLOUT, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    // Poll also reports a failed attempt as ready, so SO_ERROR must be read to tell a connection
    // from a refusal.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return std::nullopt;
  }
  return socket;
}

}  // namespace network::wire
