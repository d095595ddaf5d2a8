/*
 * Holds the refusals and summary texts of the setlist tools. Some are aliases of texts in core and
 * song control, so a change there also changes what these tools say.
 */
#pragma once
// The Dutch messages of the setlist tools, shown to the user unchanged.

#include <string_view>

#include "core/actions/messages.hpp"
#include "core/following/messages.hpp"
#include "mirl/song_control/messages.hpp"

namespace mirl::setlist::messages {

// Used when the input is not an object at all; the next text is for an object that fits no known
// tool and shape.
inline constexpr std::string_view invalid_action = "Ongeldige actie";
inline constexpr std::string_view invalid_setlist_action = "Ongeldige Zezododa-actie";
inline constexpr std::string_view invalid_song_choice = "Ongeldige nummerkeuze";
inline constexpr std::string_view following_live =
    "Dit toestel volgt live; stop eerst volgen met een apart bevestigd voorstel";
// The read views alias this text too, so a new wording reaches both proposals and views.
inline constexpr std::string_view library_not_ready = "Bibliotheek nog niet klaar";
inline constexpr std::string_view setlist_missing = core::actions::messages::setlist_missing;
inline constexpr std::string_view song_missing = core::following::messages::song_missing;
inline constexpr std::string_view list_empty = core::actions::messages::list_empty;
inline constexpr std::string_view next_song_missing = "Volgend nummer ontbreekt";
inline constexpr std::string_view sync_summary = "Synchronisatie aanvragen op Zezododa";
// An opening that ends in a space because the value is appended directly, as in "Nummer volgen:
// true".
inline constexpr std::string_view follow_summary = "Nummer volgen: ";
inline constexpr std::string_view choose_setlist = "Zezododa kiezen: ";
// Stands in for a setlist's name when the chosen id is empty, giving "Zezododa kiezen: Alle
// nummers".
inline constexpr std::string_view all_songs = "Alle nummers";
inline constexpr std::string_view choose_song = song_control::messages::choose_song;

}  // namespace mirl::setlist::messages
