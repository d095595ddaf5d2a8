#pragma once
// Switching a descriptor between blocking and non-blocking mode, its other
// status flags kept.

#include <fcntl.h>

namespace platform {

// False when the system refuses (errno tells why). A descriptor already in
// the asked mode (an accepted connection is blocking) costs one call.
[[nodiscard]] inline bool set_blocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
  return wanted == flags || ::fcntl(fd, F_SETFL, wanted) == 0;
}

}  // namespace platform
