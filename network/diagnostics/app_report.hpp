#pragma once
// The two blocks a diagnosis is made of, reduced from raw, unchecked JSON to
// their fixed members: one app's report about itself and, for an
// administrator, the band block. These are the only ways into a diagnosis,
// so nothing else can leave the device in one. A wrong kind or an unknown
// member is dropped, never refused; only an unknown app is refused.

#include <initializer_list>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::diagnostics {

// The largest count a report writes (2^53 - 1).
inline constexpr std::uint64_t count_limit = 9'007'199'254'740'991;

// The text when it is a version of three dot-separated runs of digits, each
// at most 4294967295, shorter than 32 bytes; null otherwise.
[[nodiscard]] core::json::Value checked_version(const core::json::Value& raw);

// The allowed members of `raw` only: booleans, texts (redacted) and counts
// (plain non-negative integers, capped at 2^53 - 1) of the given names.
[[nodiscard]] core::json::Value pick_fields(const core::json::Value& raw,
                                            std::initializer_list<std::string_view> booleans,
                                            std::initializer_list<std::string_view> texts,
                                            std::initializer_list<std::string_view> counts);

// The ten members of an app report, or "Onbekende diagnose-app" when `raw`
// is no object naming "zezododa", "mixlane" or "recorder".
[[nodiscard]] core::Result<core::json::Value> sanitize_app_report(const core::json::Value& raw);

// The band block: counts `online_count` and `unknown_count` where given,
// `role` ("self", "follower", "leader" or null) and at most 15 `outdated`
// entries of the band's members, taken from the first 15 raw ones.
[[nodiscard]] core::json::Value sanitize_band_status(const core::json::Value& raw);

}  // namespace network::diagnostics
