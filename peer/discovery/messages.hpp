/*
 * Fixed texts for the user; the service thread copies `port_busy` and `discovery_unavailable` into
 * the band state's `error`.
 */
#pragma once
// The Dutch messages of the service thread; they reach the user unchanged.

#include <string_view>

namespace peer::messages {

inline constexpr std::string_view port_busy =
    "Netwerkpoort bezet of geblokkeerd; bibliotheek blijft lokaal beschikbaar";
// Also a mark: once the discovery socket opens, the service thread clears `error` only if it
// equals this text, so another error stays.
inline constexpr std::string_view discovery_unavailable =
    "Automatisch zoeken tijdelijk niet beschikbaar; opnieuw proberen…";
inline constexpr std::string_view several_publishers =
    "Meerdere oudere apparaten delen hun nummerkeuze. Kies op één bijgewerkt toestel Mij volgen; werk de andere apps "
    "bij.";
inline constexpr std::string_view follow_not_saved =
    "Leidend apparaat kon niet worden opgeslagen; volgen blijft wachten.";
inline constexpr std::string_view test_address_invalid = "Testadres ongeldig";

}  // namespace peer::messages
