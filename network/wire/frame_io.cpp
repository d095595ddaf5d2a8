#include "network/wire/frame_io.hpp"

#include <array>
#include <cerrno>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

// Waits until the socket is ready for `events` or the deadline has passed.
bool wait_for(int socket, short events, Deadline deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait_ms = left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
    }
    pollfd fd{socket, events, 0};
    const int ready = ::poll(&fd, 1, wait_ms);
    if (ready > 0) return true;  // errors and hang-ups show in the next call
    if (ready < 0 && errno != EINTR) return false;
  }
}

Deadline deadline_from(int socket, int option) {
  timeval tv{};
  socklen_t length = sizeof tv;
  if (::getsockopt(socket, SOL_SOCKET, option, &tv, &length) != 0) return Clock::now();
  if (tv.tv_sec == 0 && tv.tv_usec == 0) return std::nullopt;
  return Clock::now() + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
}

}  // namespace

std::optional<std::size_t> read_some(int socket, std::span<std::uint8_t> out, Deadline deadline) {
  for (;;) {
    const ssize_t n = ::recv(socket, out.data(), out.size(), MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(socket, POLLIN, deadline)) return std::nullopt;
  }
}

Io read_exact(int socket, std::span<std::uint8_t> out, Deadline deadline) {
  while (!out.empty()) {
    const auto n = read_some(socket, out, deadline);
    if (!n) return Io::failed;
    if (*n == 0) return Io::closed;
    out = out.subspan(*n);
  }
  return Io::done;
}

bool write_all(int socket, std::initializer_list<ByteView> bytes, Deadline deadline) {
  std::array<iovec, 4> parts{};
  std::size_t count = 0;
  for (ByteView b : bytes)
    if (!b.empty() && count < parts.size()) parts[count++] = {const_cast<std::uint8_t*>(b.data()), b.size()};
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = parts.data() + first;
    message.msg_iovlen = count - first;
    ssize_t n = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(socket, POLLOUT, deadline)) return false;
      continue;
    }
    if (n == 0) return false;
    auto left = static_cast<std::size_t>(n);
    while (first < count && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    if (first < count) {
      parts[first].iov_base = static_cast<std::uint8_t*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return true;
}

core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body, std::string_view too_long,
                                   Bytes& body) {
  std::array<std::uint8_t, 2> header{};
  if (read_exact(socket, header, deadline) != Io::done) return core::fail(std::string(messages::connection_broken));
  const std::size_t length = std::size_t{header[0]} << 8 | header[1];
  if (length == 0) return core::fail(std::string(messages::empty_frame));
  if (length > max_body) return core::fail(std::string(too_long));
  body.resize(length);
  if (read_exact(socket, body, deadline) != Io::done) return core::fail(std::string(messages::frame_broken));
  return core::ok();
}

core::Result<Bytes> read_frame(int socket, Deadline deadline, std::size_t max_body, std::string_view too_long) {
  Bytes body;
  CORE_CHECK(read_frame_into(socket, deadline, max_body, too_long, body));
  return body;
}

core::Result<void> write_frame(int socket, ByteView body, Deadline deadline) {
  if (body.size() > max_frame_body) return core::fail(std::string(messages::frame_too_large));
  const std::uint8_t header[] = {static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size())};
  if (!write_all(socket, {header, body}, deadline)) return core::fail(std::string(messages::connection_broken));
  return core::ok();
}

core::Result<Bytes> read_frame(int socket) {
  return read_frame(socket, receive_deadline(socket), max_frame_body, messages::frame_too_large);
}

core::Result<void> write_frame(int socket, ByteView body) { return write_frame(socket, body, send_deadline(socket)); }

Deadline receive_deadline(int socket) { return deadline_from(socket, SO_RCVTIMEO); }
Deadline send_deadline(int socket) { return deadline_from(socket, SO_SNDTIMEO); }

bool set_socket_timeouts(int socket, std::chrono::milliseconds timeout) {
  const auto ms = timeout.count();
  const timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
         ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace network::wire
