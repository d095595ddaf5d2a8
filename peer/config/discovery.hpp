#pragma once
// The band's discovery group: 32 lower-case hexadecimal digits that name the
// band on the local network, derived from the band key text.

#include <optional>
#include <string>
#include <string_view>

#include "peer/config/settings.hpp"

namespace peer::config {

// Every device of a band must hash the same 24 bytes in front of the key
// text, or their groups differ and they never find each other.
inline constexpr std::string_view discovery_label = "divadi band discovery 1:";
static_assert(discovery_label.size() == 24 && discovery_label.back() == ':');

// The first 16 bytes of SHA-256(label, key text as stored), in hexadecimal;
// none without a key. Two spellings of one key are two groups.
[[nodiscard]] std::optional<std::string> discovery_id(const Config& settings);

}  // namespace peer::config
