#pragma once
// The member-profile snapshot that a mixer link exchanges with this device:
// the bridge lets it through only when it names the link's own member, so
// one personal link cannot hand in another user's profile. A setlist link's
// snapshot is the app's to check.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"

namespace browser_bridge::server {

// The largest snapshot exchange body, as compact JSON.
inline constexpr std::size_t most_lan_profile_body = 307'200;

// True when `snapshot` carries the snapshot protocol, `namespace_` and
// `member` (no member text when `member` is none).
[[nodiscard]] bool snapshot_of_member(const core::json::Value& snapshot, std::string_view namespace_,
                                      const std::optional<std::string>& member);

}  // namespace browser_bridge::server
