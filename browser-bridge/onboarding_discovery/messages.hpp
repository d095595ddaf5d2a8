#pragma once
// Onboarding discovery's Dutch messages; they reach the user unchanged.

#include <string_view>

namespace browser_bridge::onboarding_discovery::messages {

inline constexpr std::string_view daemon_unavailable = "Automatisch vinden niet beschikbaar";
inline constexpr std::string_view browse_unavailable = "Zoeken niet beschikbaar";
inline constexpr std::string_view request_invalid = "Ongeldig toestelverzoek";
inline constexpr std::string_view sharing_unavailable = "Toestel delen niet beschikbaar";

}  // namespace browser_bridge::onboarding_discovery::messages
