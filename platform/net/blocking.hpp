#pragma once
// Switching a descriptor between blocking and non-blocking mode, its other
// status flags kept.

#include <fcntl.h>

namespace platform {

// False when the system refuses (errno tells why).
[[nodiscard]] inline bool set_blocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

}  // namespace platform
