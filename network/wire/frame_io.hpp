#pragma once
// Frames on a socket: a 2-byte big-endian length (1 to 65,535), then the
// body. Every read and write of a frame runs against one deadline for the
// whole frame (FrameTime), so a peer that trickles bytes cannot stretch a
// frame past it.
//
// Thread rule: any thread, one frame at a time per direction of a socket.

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

using Clock = std::chrono::steady_clock;
// The moment by which a frame must have moved; none waits without end.
using Deadline = std::optional<Clock::time_point>;

// How long one frame may take: until a fixed point, or for the socket's own
// receive or send time-out (SO_RCVTIMEO, SO_SNDTIMEO; none when it has none)
// from the frame's start. The time-out is read from the socket only once the
// frame has to wait, so a frame that moves at once costs no look-up; and a
// receive that has not waited yet may wait inside a blocking socket's own
// read, which the kernel ends at that same time-out.
class FrameTime {
 public:
  explicit FrameTime(Deadline deadline) : deadline_(deadline) {}
  [[nodiscard]] static FrameTime receive_timeout(int socket);
  [[nodiscard]] static FrameTime send_timeout(int socket);

  // The frame's deadline; a time-out is read from the socket the first time.
  [[nodiscard]] Deadline deadline();
  // True once, for a receive time-out whose frame has not waited yet: its
  // next read may block in the socket (the socket's time-out bounds it).
  [[nodiscard]] bool wait_in_socket();

 private:
  FrameTime(int socket, int option, bool wait_in_socket)
      : socket_(socket), option_(option), start_(Clock::now()), wait_in_socket_(wait_in_socket) {}

  int socket_ = -1;
  int option_ = 0;  // the time-out still to be read, or 0
  Clock::time_point start_{};
  Deadline deadline_;
  bool wait_in_socket_ = false;
};

// Now plus the socket's receive (SO_RCVTIMEO) or send (SO_SNDTIMEO) time-out.
[[nodiscard]] Deadline receive_deadline(int socket);
[[nodiscard]] Deadline send_deadline(int socket);

enum class Io { done, closed, failed };

// Waits until the socket has bytes to read (or an error or end to show) or
// the deadline has passed; false at the deadline or on a failed wait.
[[nodiscard]] bool wait_readable(int socket, Deadline deadline);

// Reads exactly `out.size()` bytes. `closed` for an end of stream before
// them, `failed` for a socket error or the deadline.
[[nodiscard]] Io read_exact(int socket, std::span<std::uint8_t> out, Deadline deadline);
// The same for as many bytes as the parts hold (at most four), filled in
// turn with as few reads as the socket allows.
[[nodiscard]] Io read_all(int socket, std::initializer_list<std::span<std::uint8_t>> parts, FrameTime& time);
// Reads what has come, at least 1 byte: its count, 0 at the end of stream,
// none for a socket error or the deadline.
[[nodiscard]] std::optional<std::size_t> read_some(int socket, std::span<std::uint8_t> out, Deadline deadline);
// Writes all the joined bytes (at most four parts) in one gathered write
// where the socket takes them; partial writes are continued.
[[nodiscard]] bool write_all(int socket, std::initializer_list<ByteView> bytes, Deadline deadline);
[[nodiscard]] bool write_all(int socket, std::initializer_list<ByteView> bytes, FrameTime& time);

// One frame. Reading: "Netwerkverbinding onderbroken" when the length does
// not come whole, "Leeg netwerkframe" for a length of 0, `too_long` for a
// length above `max_body` (before its body is read), "Netwerkframe
// onderbroken" when the body does not come whole. Writing: "Netwerkframe te
// groot" above 65,535 bytes, "Netwerkverbinding onderbroken" when the socket
// does not take it; the length and the body go in one gathered write.
[[nodiscard]] core::Result<Bytes> read_frame(int socket, Deadline deadline, std::size_t max_body,
                                             std::string_view too_long);
// The same into `body`, whose memory is kept from frame to frame.
[[nodiscard]] core::Result<void> read_frame_into(int socket, Deadline deadline, std::size_t max_body,
                                                 std::string_view too_long, Bytes& body);
// The two halves of a frame read, for a body that goes straight into the
// memory its reader holds for it: the length (with the errors of the
// length), then exactly that many bytes into the parts in turn (with the
// error of the body). Both halves take the same frame time.
[[nodiscard]] core::Result<std::size_t> read_frame_length(int socket, FrameTime& time, std::size_t max_body,
                                                          std::string_view too_long);
[[nodiscard]] core::Result<void> read_frame_body(int socket, std::initializer_list<std::span<std::uint8_t>> parts,
                                                 FrameTime& time);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body, Deadline deadline);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body, FrameTime time);

// The frame forms whose time is the socket's own receive or send time-out
// (none when it has none).
[[nodiscard]] core::Result<Bytes> read_frame(int socket);
[[nodiscard]] core::Result<void> write_frame(int socket, ByteView body);

// Sets the receive, then the send time-out of a socket.
[[nodiscard]] bool set_socket_timeouts(int socket, std::chrono::milliseconds timeout);

}  // namespace network::wire
