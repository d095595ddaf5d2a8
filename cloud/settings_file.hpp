#pragma once
// `cloud.json` on disk: the start read and the replacement.

#include <string>

#include "cloud/config.hpp"
#include "core/result.hpp"

namespace cloud {

// What the worker starts with: the settings, and the start error when the
// file exists but could not be used (the settings are then the unlinked
// ones and the file stays as it is).
struct StartSettings {
  Config config;
  std::string error;  // empty, or the message with its start suffix
  bool damaged = false;
};

// Reads `path` without following a link and at most 2,048 bytes of it, opens
// the sealed token and checks the settings.
[[nodiscard]] StartSettings read_start_settings(const std::string& path);

// Writes `next` (the token sealed) to `cloud.tmp` beside `path`, flushed; a
// damaged `path` is moved aside first (a file that vanished meanwhile needs
// no keeping) and put back when the rename over `path` fails. The messages
// are those of the settings store.
[[nodiscard]] core::Result<void> replace_settings_file(const std::string& path, const Config& next, bool damaged);

}  // namespace cloud
