#pragma once
// The same-computer links' shared Dutch messages (the assistant's tool link
// and the onboarding link); they reach the user unchanged.

#include <string_view>

#include "core/files/messages.hpp"

namespace network::local_link::messages {

// The link file.
inline constexpr std::string_view open_other_app = "Open de andere DIVADI-app op dit toestel";
inline constexpr std::string_view app_unavailable = "App niet beschikbaar";
inline constexpr std::string_view link_invalid = "Lokale koppeling ongeldig";

// Starting a server.
inline constexpr std::string_view port_missing = "Lokale poort ontbreekt";
inline constexpr std::string_view storage_unavailable = core::files::messages::storage_unavailable;
inline constexpr std::string_view link_not_created = "Lokale koppeling kon niet worden opgeslagen";
inline constexpr std::string_view link_not_written = "Lokale koppeling niet opgeslagen";

// Asking the other app.
inline constexpr std::string_view reply_too_large = "Antwoord te groot";
inline constexpr std::string_view other_app_inactive = "De andere DIVADI-app is niet actief; open die op dit toestel";

}  // namespace network::local_link::messages
