#pragma once
// The onboarding code's Dutch messages; they reach the user unchanged.

#include <string_view>

namespace browser_bridge::onboarding::messages {

// Invitation links and their QR pictures.
inline constexpr std::string_view link_invalid = "Ongeldig DIVADI-koppeladres";
inline constexpr std::string_view qr_too_large = "QR te groot";

}  // namespace browser_bridge::onboarding::messages
