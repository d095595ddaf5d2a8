#pragma once
// The copy of the band's onboarding log that this device last fetched:
// `onboarding-logboek.json` in the data folder, the service's events as
// pretty JSON (two blanks per level, members in key order, UTF-8 without
// escapes, no final line break). It is written through a temporary file
// (0600, flushed, renamed, the folder flushed), so a failed write keeps the
// previous copy whole. Never read back.

#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::onboarding {

inline constexpr const char* log_file_name = "onboarding-logboek.json";

// The log text of `events`.
[[nodiscard]] std::string log_text(const core::json::Value& events);

// The reply of the service's "log" with `text` added, after the file holds
// that text. "Logboek niet opgeslagen" (the old file kept), or "Koppelantwoord ongeldig" for a reply that is neither an
// object nor null (the file is written first).
[[nodiscard]] core::Result<core::json::Value> keep_log(const std::string& folder, core::json::Value reply);

}  // namespace app::onboarding
