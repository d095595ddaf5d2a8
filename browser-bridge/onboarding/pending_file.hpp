#pragma once
// The pairing in progress in `onboarding-pending.json`: one JSON value that
// the onboarding flow decides, stored whole and read back. Saves in this
// process take turns (they share the temporary file), each replacing the
// file in one step after its text is flushed. Any thread.

#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding {

inline constexpr std::size_t max_pending_file_bytes = 48000;

// Writes `value` compactly to `onboarding-pending.tmp` in `folder` and
// renames it over `onboarding-pending.json`; the folder is not made here.
// "Koppelstatus niet opgeslagen" when a step fails or the text is over
// 48,000 bytes; the old file then stays.
[[nodiscard]] core::Result<void> save_pending(const std::string& folder, const core::json::Value& value);

// The stored value; null when there is no file. "Koppelstatus niet
// beschikbaar" for a file that cannot be read or is over 48,000 bytes,
// "Koppelstatus ongeldig" for one that is not JSON.
[[nodiscard]] core::Result<core::json::Value> load_pending(const std::string& folder);

}  // namespace browser_bridge::onboarding
