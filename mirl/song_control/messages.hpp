#pragma once
// The Dutch messages of the song-control tool, shown to the user unchanged.

#include <string_view>

#include "core/actions/messages.hpp"

namespace mirl::song_control::messages {

inline constexpr std::string_view not_leading = "Alleen het leidende toestel kan hier nummers kiezen";
inline constexpr std::string_view list_or_leader_changed = "Nummerlijst of leider veranderd; kies opnieuw";
inline constexpr std::string_view not_at_that_place = "Nummer staat niet op deze plek in de actieve zezododa";
inline constexpr std::string_view invalid_step = core::actions::messages::song_step_invalid;
inline constexpr std::string_view swipe_reason = "Bewuste veeg over de songtitels in Mixlane";
inline constexpr std::string_view choose_song = "Nummer kiezen: ";
// The word alone names a song without a title (the text is another
// folder's message that mirl may not include).
inline constexpr std::string_view untitled_song = choose_song.substr(0, 6);

}  // namespace mirl::song_control::messages
