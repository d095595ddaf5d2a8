#pragma once
// The wall clock the bridge's threads read, in whole Unix seconds (0 before
// 1970). Tests give the bridge a clock of their own.

#include <cstdint>
#include <functional>
#include <string>

namespace browser_bridge::server {

using UnixClock = std::function<std::uint64_t()>;

[[nodiscard]] std::uint64_t unix_seconds();

// A new version-4 UUID, lower-case hyphenated. A random source that fails
// ends the program: every id the bridge makes must be unguessable.
[[nodiscard]] std::string new_uuid_text();

}  // namespace browser_bridge::server
