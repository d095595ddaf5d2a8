#pragma once
// Reading `peer.json` at the start. An unusable file never stops the start:
// the defaults are used, the file is left as it is (the next save keeps it
// aside), and the notice tells the user.

#include <string>

#include "peer/config/settings.hpp"

namespace peer {

struct LoadedSettings {
  Config settings;     // the defaults unless the file was usable
  std::string notice;  // empty, or the reason with the restore hint
  bool damaged = false;
};

inline constexpr std::string_view damaged_suffix = "; bibliotheek blijft beschikbaar. Koppel opnieuw om te herstellen.";

// No file: the defaults without a notice. A file that is no regular file or
// above 65,536 bytes, cannot be read, is no settings record or fails the
// settings check: the defaults, `damaged`, and the notice.
[[nodiscard]] LoadedSettings load_settings(const std::string& path);

}  // namespace peer
