#pragma once
// Assembling a diagnosis document ("divadi-diagnose-1"): who made it, when,
// up to three app reports and, for an administrator, the band block, each
// reduced to its fixed members, within 16,384 bytes of compact JSON.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::diagnostics {

inline constexpr std::string_view diagnosis_protocol = "divadi-diagnose-1";

// `member` only when it is one of the band's fixed names (else ""); the
// first three `apps` sanitized in order ("Onbekende diagnose-app" for the
// first refused); `band` sanitized when given, null included. While the
// text is too long, every app that still has log lines loses its oldest
// one; "Diagnose te groot" when none is left to remove.
[[nodiscard]] core::Result<core::json::Value> build_diagnosis(std::string_view member, const core::json::Value& apps,
                                                              const std::optional<core::json::Value>& band,
                                                              std::uint64_t generated_at);

}  // namespace network::diagnostics
