#pragma once
// Every free text that can leave the device in a diagnosis passes through
// `redact` first: control characters go, the length is bounded, and what
// looks like a secret, a personal detail, an address or song content becomes
// the marker "[weggefilterd]".

#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"

namespace network::diagnostics {

inline constexpr std::string_view redaction_marker = "[weggefilterd]";

// The text without control characters, cut to its first 2048 characters,
// with every match of the fixed patterns replaced by the marker, in the
// patterns' order, and cut to 300 characters. Never fails; any thread.
[[nodiscard]] std::string redact(std::string_view text);

// `redact` of every text of `values` in order; other kinds are skipped.
[[nodiscard]] std::vector<std::string> redact_lines(const core::json::Value& values);

}  // namespace network::diagnostics
