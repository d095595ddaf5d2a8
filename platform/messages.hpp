#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string>
#include <string_view>

#include "core/files/messages.hpp"

namespace platform::messages {

inline constexpr std::string_view data_folder_missing = core::files::messages::data_folder_missing;
inline constexpr std::string_view app_storage_unavailable = "Lokale appopslag niet beschikbaar";
inline constexpr std::string_view app_start_locked = "Appstart vergrendeld; controleer je appopslag";
inline constexpr std::string_view lock_unavailable =
    "De appvergrendeling is niet beschikbaar; geen tweede instantie gestart";
inline constexpr std::string_view already_starting =
    "De app wordt al gestart of reageert niet; er is geen tweede instantie geopend";
inline constexpr std::string_view post_only = "Alleen POST";
inline constexpr std::string_view no_access = "Geen toegang";
inline constexpr std::string_view no_secure_randomness = "Geen veilige willekeur beschikbaar";
inline constexpr std::string_view mixer_link_failed = "Lokale Mixlane-koppeling kon niet versturen";
inline constexpr std::string_view task_aborted = "Taak afgebroken";
inline constexpr std::string_view not_found = "Niet gevonden";
inline constexpr std::string_view no_display = "Geen beeldscherm gevonden; het venster kan niet openen";
inline constexpr std::string_view request_not_json_text = "Verzoek moet een JSON-tekst zijn";
inline constexpr std::string_view request_not_object = "Verzoek moet een JSON-object zijn";
inline constexpr std::string_view request_names_no_command = "Verzoek noemt geen opdracht";
inline constexpr std::string_view request_too_large = "Verzoek is te groot";
inline constexpr std::string_view request_not_json = "Verzoek is geen geldige JSON";

// A call of a command that the table does not know.
inline std::string unknown_command(std::string_view command) {
  return "Opdracht " + std::string(command) + " bestaat niet";
}

// The window module beside the executable is missing or not ours.
inline std::string window_module_unusable(std::string_view path) {
  return "Venstermodule " + std::string(path) + " kon niet laden; het venster kan niet openen";
}

inline std::string ipc_start_failed(std::string_view why) { return "Lokale IPC kon niet starten: " + std::string(why); }

}  // namespace platform::messages
