#pragma once
// What travels over the same-computer onboarding link: the envelope and
// reply every same-computer link shares (network/local_link/envelope.hpp),
// with the onboarding requests' own shape. Pure; any thread.

#include <cstddef>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/local_link/envelope.hpp"

namespace browser_bridge::onboarding_local {

using network::local_link::answer_of;
using network::local_link::max_actor_bytes;
using network::local_link::max_reply_bytes;
using network::local_link::ping_body;
using network::local_link::reply_text;

inline constexpr std::size_t max_request_bytes = 48000;

// Nothing for a request the handler may see: an object of exactly "op"
// (one of the seven ops) and "input" (an object), its compact text at most
// 48,000 bytes. Else "Ongeldige onboardingfunctie".
[[nodiscard]] core::Result<void> parse_request(const core::json::Value& body);

}  // namespace browser_bridge::onboarding_local
