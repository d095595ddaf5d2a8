/*
 * Moves length-prefixed frames over a socket, trying each transfer first and polling only when the
 * socket would block. The frame functions build on read_all and write_all, which keep the unmoved
 * remainder in a Vectors and take their time limit from a FrameTime. Header and body of a frame
 * must share one FrameTime, or the body would get a fresh allowance. After a failed read or write
 * the stream may stand in the middle of a frame, so the next bytes cannot be taken for a new
 * header.
 */
#include "network/wire/frame_io.hpp"

#include <array>
#include <cerrno>
#include <string>
#include <utility>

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
      // Rounding up matters: 0.4 ms left becomes 1 ms, where rounding down would give 0 and make
      // the loop spin. The remainder is worked out anew on each pass, so interrupted waits do not
      // add up.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait_ms = left > INT32_MAX ? INT32_MAX : static_cast<int>(left);
    }
    pollfd fd{socket, events, 0};
    const int ready = ::poll(&fd, 1, wait_ms);
    if (ready > 0) return true;  // errors and hang-ups show in the next call
    // An interrupted or expired poll goes round again, and the check at the top decides whether
    // time is up.
    if (ready < 0 && errno != EINTR) return false;
  }
}

// `start` plus the socket's time-out; a socket that cannot say has none left.
Deadline timeout_from(int socket, int option, Clock::time_point start) {
  timeval tv{};
  socklen_t length = sizeof tv;
  if (::getsockopt(socket, SOL_SOCKET, option, &tv, &length) != 0) return start;
  // A zero time-out on a socket means that it has none, not that it expires at once.
  if (tv.tv_sec == 0 && tv.tv_usec == 0) return std::nullopt;
  return start + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
}

// The parts of a scattered read or gathered write that have not moved yet.
class Vectors {
 public:
  template <class Part>
  explicit Vectors(std::initializer_list<Part> parts) {
    // Empty parts are left out, so a transfer of nothing counts as finished and is not mistaken
    // for an end of stream. The const_cast serves writes, where sendmsg only reads the memory.
    for (Part part : parts)
      if (!part.empty() && count_ < parts_.size())
        parts_[count_++] = {const_cast<std::uint8_t*>(part.data()), part.size()};
  }
  [[nodiscard]] bool empty() const { return first_ == count_; }
  // The message points into this object's own array, so it must be rebuilt after each advance and
  // not outlive the object.
  [[nodiscard]] msghdr message() {
    msghdr message{};
    message.msg_iov = parts_.data() + first_;
    message.msg_iovlen = count_ - first_;
    return message;
  }
  // Drops the first `moved` bytes.
  void advance(std::size_t moved) {
    while (first_ < count_ && moved >= parts_[first_].iov_len) moved -= parts_[first_++].iov_len;
    // A part that moved only partly is shortened in place: with parts of 2 and 100 bytes and 52
    // moved, the first is dropped and the second resumes at byte 50 with 50 left.
    if (first_ < count_) {
      parts_[first_].iov_base = static_cast<std::uint8_t*>(parts_[first_].iov_base) + moved;
      parts_[first_].iov_len -= moved;
    }
  }

 private:
  std::array<iovec, 4> parts_{};
  std::size_t count_ = 0;
  std::size_t first_ = 0;
};

}  // namespace

FrameTime FrameTime::receive_timeout(int socket) { return FrameTime(socket, SO_RCVTIMEO, true); }
// Writes use MSG_DONTWAIT throughout, so a send time-out has no use for a wait inside the socket.
FrameTime FrameTime::send_timeout(int socket) { return FrameTime(socket, SO_SNDTIMEO, false); }

Deadline FrameTime::deadline() {
  if (option_ != 0) {
    // Counting from the frame's start, not from now, charges time already spent to the frame.
    deadline_ = timeout_from(socket_, option_, start_);
    option_ = 0;
    // The kernel starts its time-out afresh for each call, so a further blocking read could
    // overrun the deadline just fixed.
    wait_in_socket_ = false;
  }
  return deadline_;
}

bool FrameTime::wait_in_socket() { return std::exchange(wait_in_socket_, false); }

bool wait_readable(int socket, Deadline deadline) { return wait_for(socket, POLLIN, deadline); }

Deadline receive_deadline(int socket) { return timeout_from(socket, SO_RCVTIMEO, Clock::now()); }
Deadline send_deadline(int socket) { return timeout_from(socket, SO_SNDTIMEO, Clock::now()); }

std::optional<std::size_t> read_some(int socket, std::span<std::uint8_t> out, Deadline deadline) {
  for (;;) {
    const ssize_t n = ::recv(socket, out.data(), out.size(), MSG_DONTWAIT);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(socket, POLLIN, deadline)) return std::nullopt;
  }
}

Io read_all(int socket, std::initializer_list<std::span<std::uint8_t>> parts, FrameTime& time) {
  Vectors left(parts);
  while (!left.empty()) {
    msghdr message = left.message();
    // The first read may block in the kernel. If that times out, it shows as EAGAIN, and the
    // deadline then worked out from the frame's start has normally passed.
    const ssize_t n = ::recvmsg(socket, &message, time.wait_in_socket() ? 0 : MSG_DONTWAIT);
    // The end of the stream gives `closed` even if some parts were already filled.
    if (n == 0) return Io::closed;
    if (n > 0) {
      left.advance(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(socket, POLLIN, time.deadline())) return Io::failed;
  }
  return Io::done;
}

Io read_exact(int socket, std::span<std::uint8_t> out, Deadline deadline) {
  FrameTime time(deadline);
  return read_all(socket, {out}, time);
}

bool write_all(int socket, std::initializer_list<ByteView> bytes, FrameTime& time) {
  Vectors left(bytes);
  while (!left.empty()) {
    msghdr message = left.message();
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // could end the process.
    const ssize_t n = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      left.advance(static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !wait_for(socket, POLLOUT, time.deadline())) return false;
  }
  return true;
}

bool write_all(int socket, std::initializer_list<ByteView> bytes, Deadline deadline) {
  FrameTime time(deadline);
  return write_all(socket, bytes, time);
}

core::Result<std::size_t> read_frame_length(int socket, FrameTime& time, std::size_t max_body,
                                            std::string_view too_long) {
  std::array<std::uint8_t, 2> header{};
  if (read_all(socket, {header}, time) != Io::done) return core::fail(std::string(messages::connection_broken));
  // High byte first: 0x01 0x2C is 1 * 256 + 44 = 300.
  const std::size_t length = std::size_t{header[0]} << 8 | header[1];
  if (length == 0) return core::fail(std::string(messages::empty_frame));
  if (length > max_body) return core::fail(std::string(too_long));
  return length;
}

core::Result<void> read_frame_body(int socket, std::initializer_list<std::span<std::uint8_t>> parts, FrameTime& time) {
  if (read_all(socket, parts, time) != Io::done) return core::fail(std::string(messages::frame_broken));
  return core::ok();
}

namespace {

core::Result<void> read_frame_into(int socket, FrameTime& time, std::size_t max_body, std::string_view too_long,
                                   Bytes& body) {
  CORE_TRY(std::size_t length, read_frame_length(socket, time, max_body, too_long));
  // The length has passed the limit by now, so a peer cannot make this allocate more than
  // `max_body`.
  body.resize(length);
  return read_frame_body(socket, {body}, time);
}

}  // namespace

core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body, std::string_view too_long,
                                   Bytes& body) {
  FrameTime time(deadline);
  return read_frame_into(socket, time, max_body, too_long, body);
}

core::Result<Bytes> read_frame(int socket, Deadline deadline, std::size_t max_body, std::string_view too_long) {
  Bytes body;
  CORE_CHECK(read_frame_into(socket, deadline, max_body, too_long, body));
  return body;
}

core::Result<void> write_frame(int socket, ByteView body, FrameTime time) {
  // Without this check a body of 65,536 bytes would be announced as 0, since the header keeps only
  // the low 16 bits.
  if (body.size() > max_frame_body) return core::fail(std::string(messages::frame_too_large));
  const std::uint8_t header[] = {static_cast<std::uint8_t>(body.size() >> 8), static_cast<std::uint8_t>(body.size())};
  if (!write_all(socket, {header, body}, time)) return core::fail(std::string(messages::connection_broken));
  return core::ok();
}

core::Result<void> write_frame(int socket, ByteView body, Deadline deadline) {
  return write_frame(socket, body, FrameTime(deadline));
}

core::Result<Bytes> read_frame(int socket) {
  // The clock starts here, so waiting for the frame to begin counts towards its time.
  auto time = FrameTime::receive_timeout(socket);
  Bytes body;
  CORE_CHECK(read_frame_into(socket, time, max_frame_body, messages::frame_too_large, body));
  return body;
}

core::Result<void> write_frame(int socket, ByteView body) {
  return write_frame(socket, body, FrameTime::send_timeout(socket));
}

bool set_socket_timeouts(int socket, std::chrono::milliseconds timeout) {
  const auto ms = timeout.count();
  // 2,500 ms becomes 2 s and 500,000 microseconds.
  const timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
  return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
         ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

}  // namespace network::wire
