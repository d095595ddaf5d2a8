#pragma once
// The Dutch messages of the soundcheck link; they reach the companion app
// unchanged.

#include <string_view>

namespace peer::soundcheck::messages {

inline constexpr std::string_view member_invalid = "Mixlane-gebruiker ongeldig";
inline constexpr std::string_view exchange_invalid = "Soundcheckuitwisseling ongeldig";
inline constexpr std::string_view protocol_unknown = "Soundcheckprotocol onbekend";
inline constexpr std::string_view status_too_large = "Soundcheckstatus te groot";
inline constexpr std::string_view status_invalid = "Soundcheckstatus ongeldig";
inline constexpr std::string_view ack_invalid = "Soundcheckbevestiging ongeldig";

}  // namespace peer::soundcheck::messages
