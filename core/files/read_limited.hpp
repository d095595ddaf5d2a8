#pragma once
// Reading a whole file that has a size limit, without ever holding more than
// the limit and one byte of it: a file that grew past the limit is known as
// too large from its size or from that one byte, whichever comes first.

#include <cstddef>
#include <string>

namespace core::files {

struct LimitedRead {
  enum class Outcome {
    text,        // `text` holds the whole file
    absent,      // no file of that name: the only outcome that means "none yet"
    too_large,   // larger than the limit, by its size or by what was read
    unreadable,  // anything else: no permission, not a regular file, a read error
  };
  Outcome outcome = Outcome::absent;
  std::string text;
  int error_number = 0;  // the system's error for `unreadable` (EISDIR, EINVAL for other non-files)
};

// Opens `path` without following it into a FIFO's wait, takes its size from
// the file system, then reads at most `limit` + 1 bytes.
[[nodiscard]] LimitedRead read_limited(const std::string& path, std::size_t limit);

}  // namespace core::files
