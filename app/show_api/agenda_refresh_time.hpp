#pragma once
// The `fetched_at` that a feed refresh hands to the import: the instant in
// UTC to the second, then a fraction of 3, 6 or 9 digits (the shortest that
// is exact) only when the sub-second part is not zero, then "+00:00". For
// instants of the years 1970 to 9999.

#include <chrono>
#include <string>

namespace app {

[[nodiscard]] std::string fetched_at_text(std::chrono::system_clock::time_point at);

}  // namespace app
