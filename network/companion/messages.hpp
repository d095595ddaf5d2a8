#pragma once
// The companion link's Dutch messages; they reach the user unchanged. Texts
// that follow an app's display name begin with their space.

#include <string_view>

#include "platform/messages.hpp"

namespace network::companion::messages {

// The registry file.
inline constexpr std::string_view not_active_yet = " is nog niet actief";
inline constexpr std::string_view entry_invalid = "Lokale appkoppeling ongeldig";

// Starting the endpoint.
inline constexpr std::string_view bind_failed = "Appkoppeling kon niet starten";
inline constexpr std::string_view not_available = "Appkoppeling niet beschikbaar";
inline constexpr std::string_view port_missing = "Apppoort ontbreekt";
inline constexpr std::string_view folder_missing = platform::messages::data_folder_missing;
inline constexpr std::string_view entry_not_saved = "Appkoppeling niet opgeslagen";

// Asking a sibling app a status question.
inline constexpr std::string_view no_verified_link = "Geen geverifieerde appstatuskoppeling";
inline constexpr std::string_view not_reachable = " is niet bereikbaar op dit toestel";
inline constexpr std::string_view no_verified_answer = " gaf geen geverifieerd antwoord op deze appstatusvraag";

// Activating a sibling app.
inline constexpr std::string_view wrong_entry = "Verkeerde appkoppeling";
inline constexpr std::string_view app_closed = "App is afgesloten";
inline constexpr std::string_view not_activated = "App kon niet worden geactiveerd";

// Making sure a sibling app runs. The outer form is "DIVADI <name>: <inner>".
inline constexpr std::string_view start_slot_unusable = "Appstart bezet";
inline constexpr std::string_view retry_later = "; kon nog niet starten; probeer over enkele seconden opnieuw";
inline constexpr std::string_view test_environment =
    "Testomgeving: gebruik een eigen appstart-fixture; er wordt geen geïnstalleerde app gestart";
inline constexpr std::string_view installation_missing = "Appinstallatie ontbreekt";
inline constexpr std::string_view not_installed = " is niet geïnstalleerd op dit toestel";
inline constexpr std::string_view could_not_start = " kon niet starten";
inline constexpr std::string_view background_not_ready =
    "de achtergrondfunctie is niet gereed. Open of update de app en controleer de koppeling";

}  // namespace network::companion::messages
