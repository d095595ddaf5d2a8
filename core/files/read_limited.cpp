/*
 * The outer function owns the descriptor and closes it after the inner one, which can therefore
 * return early from its checks and read loop with an outcome.
 */
#include "core/files/read_limited.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace core::files {
namespace {

LimitedRead unreadable(int error_number) { return {LimitedRead::Outcome::unreadable, {}, error_number}; }

LimitedRead read_open_file(int fd, std::size_t limit) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return unreadable(errno);
  if (!S_ISREG(info.st_mode)) return unreadable(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  if (static_cast<std::uint64_t>(info.st_size) > limit) return {LimitedRead::Outcome::too_large, {}, 0};
  // Sized for what the file holds now; it grows, up to one byte past the
  // limit, only when the file grew while it was read.
  std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  // With a limit of 10 and a file of 10 bytes, the buffer has 11: after 10 bytes one more is asked
  // for, and getting it makes `filled` 11, too large, while 0 means the end.
  while (filled <= limit) {
    // A full buffer must grow first, as a read of length zero would return 0 and pass for the end
    // of the file.
    if (filled == text.size()) text.resize(std::min(text.size() * 2, limit + 1));
    const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > limit) return {LimitedRead::Outcome::too_large, {}, 0};
  text.resize(filled);
  return {LimitedRead::Outcome::text, std::move(text), 0};
}

}  // namespace

LimitedRead read_limited(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {LimitedRead::Outcome::absent, {}, 0};
    return unreadable(errno);
  }
  auto result = read_open_file(fd, limit);
  ::close(fd);
  return result;
}

}  // namespace core::files
