#pragma once
// The same-computer onboarding link's Dutch messages; they reach the user
// unchanged.

#include <string_view>

#include "core/files/messages.hpp"

namespace browser_bridge::onboarding_local::messages {

// Requests and replies.
inline constexpr std::string_view request_invalid = "Ongeldige onboardingfunctie";
inline constexpr std::string_view reply_too_large = "Antwoord te groot";

// The link file.
inline constexpr std::string_view open_other_app = "Open de andere DIVADI-app op dit toestel";
inline constexpr std::string_view app_unavailable = "App niet beschikbaar";
inline constexpr std::string_view link_invalid = "Lokale koppeling ongeldig";

// Starting the server.
inline constexpr std::string_view link_not_started = "Lokale onboardingkoppeling kon niet starten";
inline constexpr std::string_view link_not_available = "Lokale onboardingkoppeling niet beschikbaar";
inline constexpr std::string_view port_missing = "Lokale poort ontbreekt";
inline constexpr std::string_view storage_unavailable = core::files::messages::storage_unavailable;
inline constexpr std::string_view link_not_created = "Lokale koppeling kon niet worden opgeslagen";
inline constexpr std::string_view link_not_written = "Lokale koppeling niet opgeslagen";

// Asking the mixer app.
inline constexpr std::string_view mixer_not_ready =
    "Mixlane is gestart maar nog niet gereed. Open Mixlane en probeer opnieuw; de Zezododa-koppeling blijft bewaard.";
inline constexpr std::string_view other_app_inactive = "De andere DIVADI-app is niet actief; open die op dit toestel";

}  // namespace browser_bridge::onboarding_local::messages
