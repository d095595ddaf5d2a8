#pragma once
// The Dutch messages of the setlist read views, shown to the user
// unchanged.

#include <string_view>

#include "mirl/setlist/messages.hpp"

namespace mirl::setlist::views::messages {

inline constexpr std::string_view library_not_ready = setlist::messages::library_not_ready;
inline constexpr std::string_view sets_not_ready = "Zezododaen nog niet klaar";
inline constexpr std::string_view unknown_scope = "Onbekende zezododaweergave";
inline constexpr std::string_view unknown_read = "Onbekende Zezododa-leesfunctie";
inline constexpr std::string_view agenda_note =
    "Maximaal 60 afspraken binnen de gevraagde periode; controleer de actualiteit.";

}  // namespace mirl::setlist::views::messages
