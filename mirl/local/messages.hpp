#pragma once
// The assistant's local tool link's Dutch messages; they reach the user
// unchanged. The texts every same-computer link shares are in
// network/local_link/messages.hpp.

#include <string_view>

#include "core/files/messages.hpp"

namespace mirl::local::messages {

inline constexpr std::string_view request_invalid = "Ongeldige Mirl-functie";
inline constexpr std::string_view storage_missing = core::files::messages::data_folder_missing;

// Starting the server.
inline constexpr std::string_view link_not_started = "Lokale Mirl-koppeling kon niet starten";
inline constexpr std::string_view link_not_available = "Lokale Mirl-koppeling niet beschikbaar";

// A lost answer to an execution: the channel's text goes between the two.
inline constexpr std::string_view outcome_uncertain = "Uitkomst onzeker: ";
inline constexpr std::string_view do_not_repeat = ". Niet herhalen; lees eerst de actuele stand.";

}  // namespace mirl::local::messages
