#pragma once
// Starting another program without waiting for it.

#include <string>
#include <vector>

#include "core/result.hpp"

namespace platform {

struct StartOptions {
  // Look `argv[0]` up in PATH; otherwise it is the program's path itself.
  bool search_path = true;
  // A session of its own, so that our terminal's and process group's signals
  // do not reach it.
  bool own_session = false;
  // Standard input and outputs on /dev/null instead of ours.
  bool quiet_streams = false;
};

// Starts `argv[0]` with the given arguments (an argument vector: no shell
// reads them), with no signal blocked. Answers once the program has started;
// the child reaper reaps it when it ends, so no zombie is left. Fails
// with the operating system's error text when it cannot start.
[[nodiscard]] core::Result<void> start_detached(const std::vector<std::string>& argv, const StartOptions& options = {});

// Opens a web address in the desktop's default browser (xdg-open).
[[nodiscard]] core::Result<void> open_in_browser(const std::string& url);

}  // namespace platform
