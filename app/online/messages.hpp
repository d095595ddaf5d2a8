/*
 * Holds the fixed texts with which a failed load ends: the first group comes from
 * `cloud_get_json`, the second from `load_leader_library` and its `snapshot_route`.
 */
#pragma once
// The Dutch messages of onboarding's own reads of the online library.

#include <string_view>

#include "browser-bridge/onboarding/messages.hpp"

namespace app::online::messages {

// Returned before a client is built, so it points to the caller's route and not to the network.
inline constexpr std::string_view unknown_route = "Onbekende bibliotheekroute";
inline constexpr std::string_view client_unavailable = browser_bridge::onboarding::messages::client_unavailable;
// For a request that got no reply at all; a reply with a status outside 200 to 299, such as 404,
// gives `not_confirmed`.
inline constexpr std::string_view needs_internet = "Koppelen heeft internet nodig; bestaande gegevens blijven staan";
inline constexpr std::string_view not_confirmed =
    "De nieuwe online koppeling kon nog niet worden bevestigd. Bestaande gegevens blijven staan.";
inline constexpr std::string_view transfer_broken = "Bibliotheekoverdracht onderbroken";
inline constexpr std::string_view reply_too_large = "Bibliotheekantwoord te groot";
inline constexpr std::string_view reply_invalid = "Bibliotheekantwoord ongeldig";

inline constexpr std::string_view code_missing = "Apparaatcode ontbreekt";
inline constexpr std::string_view unknown_origin = "Onbekende koppelherkomst";
inline constexpr std::string_view leader_missing = "Leider ontbreekt";
inline constexpr std::string_view devices_missing = "Apparatenlijst ontbreekt";
// Also given when the leader is listed but has no entry with an object `current`.
inline constexpr std::string_view leader_not_online =
    "De leider heeft nog geen online bibliotheek. Werk de leider eerst bij; bestaande gegevens blijven staan.";
inline constexpr std::string_view source_missing = "Bibliotheekbron ontbreekt";
inline constexpr std::string_view version_missing = "Bibliotheekversie ontbreekt";
inline constexpr std::string_view source_invalid = "Bibliotheekbron ongeldig";
// Covers a snapshot that is valid JSON but not a package.
inline constexpr std::string_view package_invalid = "Bibliotheekpakket ongeldig";

}  // namespace app::online::messages
