/*
 * Repeats the write until the whole text is taken, resuming after short writes and signal
 * interruptions; empty text returns 0 without any write.
 */
#include "network/write_whole.hpp"

#include <unistd.h>

#include <cerrno>

namespace network {

int write_whole(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace network
