#pragma once
// The shapes a tool request may have before it runs here or travels to the
// other app: {"op": "read" | "small" | "prepare", "tool": text, "input":
// object} or {"op": "execute", "ticket": 36-byte text}, nothing else, and
// at most 4,096 bytes of compact JSON (307,200 for the mixer app's profile
// read). Pure; any thread.

#include <cstddef>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace mirl::local {

inline constexpr std::size_t max_request_bytes = 4096;
inline constexpr std::size_t max_profile_request_bytes = 307200;
inline constexpr std::size_t max_reply_bytes = 131072;
inline constexpr std::size_t max_profile_reply_bytes = 524288;
inline constexpr std::size_t ticket_bytes = 36;

// True for a "read" of "mixlane_member_profile", whose request and reply
// may be larger.
[[nodiscard]] bool is_profile_read(const core::json::Value& body);

// Nothing for a request of one of the four shapes, else "Ongeldige
// Mirl-functie".
[[nodiscard]] core::Result<void> check_tool_request(const core::json::Value& body);

}  // namespace mirl::local
