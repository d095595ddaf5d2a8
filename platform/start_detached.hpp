#pragma once
// Starting another program without waiting for it.

#include <string>
#include <vector>

#include "core/result.hpp"

namespace platform {

// Starts `argv[0]` (looked up in PATH) with the given arguments and our
// standard input and outputs, with no signal blocked. Answers once the program
// has started; a small detached thread reaps it when it ends, so no zombie is
// left. Fails with the operating system's error text when it cannot start.
[[nodiscard]] core::Result<void> start_detached(const std::vector<std::string>& argv);

// Opens a web address in the desktop's default browser (xdg-open).
[[nodiscard]] core::Result<void> open_in_browser(const std::string& url);

}  // namespace platform
