#pragma once
// How long one frame may take on a socket: until a fixed point, or for the
// socket's own receive or send time-out (SO_RCVTIMEO, SO_SNDTIMEO; none when
// it has none) from the frame's start. The time-out is read from the socket
// only once the frame has to wait, so a frame that moves at once costs no
// look-up; and a receive that has not waited yet may wait inside a blocking
// socket's own read, which the kernel ends at that same time-out.
//
// Thread rule: one frame, on one thread.

#include <chrono>
#include <optional>

namespace network::wire {

using Clock = std::chrono::steady_clock;
// The moment by which a frame must have moved; none waits without end.
using Deadline = std::optional<Clock::time_point>;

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

}  // namespace network::wire
