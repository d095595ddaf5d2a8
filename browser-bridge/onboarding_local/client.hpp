#pragma once
// This app's side of the sibling mixer app's same-computer onboarding link:
// make sure the mixer app runs, wait until its link answers a readiness
// ping, then send one request and return its reply. Blocks the calling
// thread (never the main one); keeps nothing between calls.

#include <chrono>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding_local {

inline constexpr std::chrono::seconds readiness_wait{8};

// The mixer app's `onboarding-local.json`: in its folder in the data root,
// whatever its data-folder override says. None without a home folder.
[[nodiscard]] core::Result<std::string> mixer_link_file();

// The reply's value to `request` (which must pass `parse_request`), or a
// message: `ensure_app_running`'s; "Mixlane is gestart maar nog niet gereed.
// ..." when no ping is answered within 8 s (100 ms between tries);
// "Ongeldige onboardingfunctie"; "De andere DIVADI-app is niet actief; open
// die op dit toestel" when the request's connection is not taken within
// 800 ms; the channel's messages; "Antwoord te groot"; the reply's `error`.
// Socket time-outs are 45 s for "identity-change", 12 s for other ops.
[[nodiscard]] core::Result<core::json::Value> request(const core::json::Value& request);

}  // namespace browser_bridge::onboarding_local
