#pragma once
// The local web session store, `local-web.json` beside `browser-bridge.json`:
// the tickets with which browsers on this computer opened a session, by
// session key, and the logged-out tickets that may not open one again
// before they end.
//
// The file is compact JSON of at most 2,097,152 bytes, written whole to
// `local-web.tmp` (0600) and renamed over the old file. Every change is made
// on a copy under the store's lock and replaces the store only once written.
// A file that exists but cannot be read is never rewritten: the slot then
// holds its message until the bridge restarts.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/server/records.hpp"
#include "core/files/atomic_write.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

struct Used {
  std::uint64_t expires = 0;
  std::string digest;  // lower-case hex SHA-256 of the ticket's payload
  bool operator==(const Used&) const = default;
};

struct LocalWebSessions {
  std::uint8_t version = 1;
  std::map<std::string, server::LocalAccess> sessions;  // by session key
  std::map<std::string, Used> used;                     // by "<issuer>:<id>"
  bool operator==(const LocalWebSessions&) const = default;
};

inline constexpr std::size_t max_sessions = 128;
inline constexpr std::size_t max_entries = 512;

// 64 hexadecimal digits in either case: the form of a session token and key.
[[nodiscard]] bool is_session_key(std::string_view key);

// The store, or the message of its failed load.
struct SessionSlot {
  LocalWebSessions store;
  std::optional<std::string> failure;
};

[[nodiscard]] std::string sessions_text(const LocalWebSessions& store);
[[nodiscard]] core::Result<LocalWebSessions> sessions_from_text(std::string_view text);

// Drops used entries and sessions whose ticket has ended by `now`, and
// sessions whose ticket payload is no `LocalClaims`.
void prune_sessions(LocalWebSessions& store, std::uint64_t now);

// Writes `local-web.json` in the folder of `bridge_path` (browser-bridge.json).
[[nodiscard]] core::Result<void> save_sessions(const LocalWebSessions& store, const std::string& bridge_path,
                                               const core::files::FileSteps& steps = core::files::system_file_steps());

// Reads `path` (local-web.json): an absent file is an empty store; nothing
// is ever written here.
[[nodiscard]] core::Result<LocalWebSessions> load_sessions(const std::string& path);

// The path of local-web.json beside `bridge_path`.
[[nodiscard]] std::string sessions_path(const std::string& bridge_path);

}  // namespace browser_bridge::local_http
