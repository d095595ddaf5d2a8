#pragma once
// The same-computer onboarding link's Dutch messages; they reach the user
// unchanged. Those every same-computer link shares are named once, in
// network/local_link/messages.hpp.

#include <string_view>

#include "network/local_link/messages.hpp"

namespace browser_bridge::onboarding_local::messages {

namespace shared = network::local_link::messages;

// Requests and replies.
inline constexpr std::string_view request_invalid = "Ongeldige onboardingfunctie";
inline constexpr std::string_view reply_too_large = shared::reply_too_large;

// The link file.
inline constexpr std::string_view open_other_app = shared::open_other_app;
inline constexpr std::string_view app_unavailable = shared::app_unavailable;
inline constexpr std::string_view link_invalid = shared::link_invalid;

// Starting the server.
inline constexpr std::string_view link_not_started = "Lokale onboardingkoppeling kon niet starten";
inline constexpr std::string_view link_not_available = "Lokale onboardingkoppeling niet beschikbaar";
inline constexpr std::string_view port_missing = shared::port_missing;
inline constexpr std::string_view storage_unavailable = shared::storage_unavailable;
inline constexpr std::string_view link_not_created = shared::link_not_created;
inline constexpr std::string_view link_not_written = shared::link_not_written;

// Asking the mixer app.
inline constexpr std::string_view mixer_not_ready =
    "Mixlane is gestart maar nog niet gereed. Open Mixlane en probeer opnieuw; de Zezododa-koppeling blijft bewaard.";
inline constexpr std::string_view other_app_inactive = shared::other_app_inactive;

}  // namespace browser_bridge::onboarding_local::messages
