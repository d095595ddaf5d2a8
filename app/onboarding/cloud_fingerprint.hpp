#pragma once
// Which online link `cloud.json` holds, as one text: the lower-case hex
// SHA-256 of the compact JSON array [origin, token] (each null when absent,
// the token opened from its sealed form), so a file rewritten with the same
// link keeps its fingerprint and other members never count. The flows take
// it when they start and again before they change the link.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::onboarding {

inline constexpr std::size_t max_cloud_file_bytes = 8192;

// The fingerprint of the two values as given.
[[nodiscard]] std::string link_fingerprint(const core::json::Value& origin, const core::json::Value& token);

// The fingerprint of `cloud.json` in `folder`: two nulls when the file is
// not there. "Koppelstatus niet leesbaar", "Koppelstatus te groot" (over
// 8,192 bytes), "Koppelstatus ongeldig" (not one JSON value, or a token
// that does not open).
[[nodiscard]] core::Result<std::string> read_cloud_file(const std::string& folder);

// A text `token` of a cloud.json value turned back into the device token;
// none when it does not open.
[[nodiscard]] std::optional<std::string> stored_token(const std::string& folder, const std::string& token);

// True when a cloud status error says the device code was withdrawn or
// has expired.
[[nodiscard]] bool link_revoked_or_expired(std::string_view error);

}  // namespace app::onboarding
