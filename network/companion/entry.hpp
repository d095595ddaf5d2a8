#pragma once
// `companion.json`: the registry record that a running app keeps in its data
// folder, naming its companion endpoint's port on 127.0.0.1 and the channel's
// 32-byte key. The key is written only into this file (mode 0600) and used
// only to open the channel; it is never logged or shown.
//
// The file is shared between processes without a lock: its writer truncates
// it and then writes it whole, so a reader in between sees a short file and
// reports it as invalid; pollers read again.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/companion/apps.hpp"

namespace network::companion {

inline constexpr const char* entry_file_name = "companion.json";
inline constexpr std::size_t entry_file_limit = 2'048;

using EndpointKey = std::array<std::uint8_t, 32>;

struct CompanionEntry {
  CompanionApp app = CompanionApp::setlist;
  std::uint16_t port = 0;  // read as it is; every user treats 0 as unusable
  EndpointKey key{};
};

// Exactly one object with `app`, `port` and `key` each once and nothing else,
// whitespace allowed around tokens. Fails with "Lokale appkoppeling ongeldig".
[[nodiscard]] core::Result<CompanionEntry> parse_entry(std::string_view bytes);

// The compact text: `app`, `port`, `key` in this order, no whitespace.
[[nodiscard]] std::string entry_text(const CompanionEntry& entry);

// Writes the whole text into the open file `fd` (continuing partial writes)
// and closes it; the system's error text on failure (closed all the same).
[[nodiscard]] core::Result<void> write_entry(int fd, const CompanionEntry& entry);

// The entry in `app`'s data folder. Does not check that it names `app`.
// Messages: the data folder's, "<display name> is nog niet actief" (no file
// that can be read), "Lokale appkoppeling ongeldig" (too large or invalid).
[[nodiscard]] core::Result<CompanionEntry> read_entry(CompanionApp app);
// The same for the file at `path`, read as `app`'s.
[[nodiscard]] core::Result<CompanionEntry> read_entry_file(CompanionApp app, const std::string& path);

}  // namespace network::companion
