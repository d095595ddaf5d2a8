#pragma once
// Writing a whole text into an open file, continuing partial writes.

#include <string_view>

namespace network {

// 0, or the system's error number of the write that failed (EIO for a write
// that took nothing).
[[nodiscard]] int write_whole(int fd, std::string_view text);

}  // namespace network
