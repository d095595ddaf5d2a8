/*
 * Works out the deadline of a frame from a fixed point or from a socket's time-out option. The
 * option is looked up on the first call of deadline() and kept, so later changes to the socket do
 * not affect a frame that has waited.
 */
#include "network/wire/frame_time.hpp"

#include <sys/socket.h>

#include <utility>

namespace network::wire {
namespace {

// `start` plus the socket's time-out; a socket that cannot say has none left.
Deadline timeout_from(int socket, int option, Clock::time_point start) {
  timeval tv{};
  socklen_t length = sizeof tv;
  if (::getsockopt(socket, SOL_SOCKET, option, &tv, &length) != 0) return start;
  if (tv.tv_sec == 0 && tv.tv_usec == 0) return std::nullopt;
  return start + std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
}

}  // namespace

FrameTime FrameTime::receive_timeout(int socket) { return FrameTime(socket, SO_RCVTIMEO, true); }
FrameTime FrameTime::send_timeout(int socket) { return FrameTime(socket, SO_SNDTIMEO, false); }

Deadline FrameTime::deadline() {
  if (option_ != 0) {
    deadline_ = timeout_from(socket_, option_, start_);
    option_ = 0;
    // From here on reads must wait against the deadline, since a blocking read would start the
    // kernel's time-out over again.
    wait_in_socket_ = false;
  }
  return deadline_;
}

bool FrameTime::wait_in_socket() { return std::exchange(wait_in_socket_, false); }

Deadline receive_deadline(int socket) { return timeout_from(socket, SO_RCVTIMEO, Clock::now()); }
Deadline send_deadline(int socket) { return timeout_from(socket, SO_SNDTIMEO, Clock::now()); }

}  // namespace network::wire
