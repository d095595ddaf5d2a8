/*
 * Holds fixed texts as compile-time constants; they point at literals, so passing them on copies
 * no text. Two are second names for texts defined in other headers, which keeps the wording the
 * same in both places.
 */
#pragma once
// The Dutch messages of the bridge's operations for the app's own
// interface; they reach the user unchanged.

#include <string_view>

#include "browser-bridge/messages.hpp"
#include "network/wire/messages.hpp"

namespace browser_bridge::messages {

inline constexpr std::string_view unknown_bridge_function = "Onbekende webbrugfunctie";
inline constexpr std::string_view choose_on_or_off = "Kies aan of uit";
inline constexpr std::string_view link_missing = "Koppeling ontbreekt";
inline constexpr std::string_view unknown_link = "Onbekende webkoppeling";
inline constexpr std::string_view bridge_not_ready = bridge_not_arranged;
inline constexpr std::string_view link_online_first =
    "Verbind deze app thuis eenmaal met de online bibliotheek om de webbrug in te richten";
inline constexpr std::string_view choose_setlist_link = "Kies een Zezododa-koppeling";
// The limit is written out in the text and not filled in from a constant, so changing it means
// changing this line too.
inline constexpr std::string_view at_most_128_links =
    "Er zijn maximaal 128 webkoppelingen mogelijk. Bestaande toegang blijft behouden.";
inline constexpr std::string_view bridge_still_starting = "De lokale brug start nog; probeer opnieuw";
inline constexpr std::string_view pairing_failed = network::wire::messages::pairing_failed;
inline constexpr std::string_view pairing_code_too_large = "Webkoppelcode te groot";

}  // namespace browser_bridge::messages
