#pragma once
// What travels over the same-computer onboarding link: one envelope
// {"actor", "body"} from the asking app and one reply {"value"} or
// {"error"} from the serving one. Pure; any thread.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding_local {

inline constexpr std::size_t max_actor_bytes = 200;
inline constexpr std::size_t max_request_bytes = 48000;
inline constexpr std::size_t max_reply_bytes = 131072;

// The readiness ping, {"op":"ping"}, which no handler ever sees.
[[nodiscard]] const core::json::Value& ping_body();

// Nothing for a request the handler may see: an object of exactly "op"
// (one of the seven ops) and "input" (an object), its compact text at most
// 48,000 bytes. Else "Ongeldige onboardingfunctie".
[[nodiscard]] core::Result<void> parse_request(const core::json::Value& body);

// The compact text of the reply to an answer or a message; {"error":
// "Antwoord te groot"} when that text would exceed 131,072 bytes.
[[nodiscard]] std::string reply_text(const core::Result<core::json::Value>& answer);

// The answer a reply carries: a string `error` as the message, else
// `value` (null when it has none). "Antwoord te groot" for a reply whose
// compact text exceeds 131,072 bytes.
[[nodiscard]] core::Result<core::json::Value> answer_of(const core::json::Value& reply);

}  // namespace browser_bridge::onboarding_local
