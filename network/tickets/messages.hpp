#pragma once
// The proposal tickets' Dutch messages; they reach the user unchanged.

#include <string_view>

namespace network::tickets::messages {

inline constexpr std::string_view expired_or_used = "Voorstel verlopen of al gebruikt; vraag een nieuw voorstel";
inline constexpr std::string_view owner_or_age = "Gebruiker of verbinding gewijzigd; niets uitgevoerd";

}  // namespace network::tickets::messages
