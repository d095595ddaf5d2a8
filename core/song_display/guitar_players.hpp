#pragma once
// The player display map: for every guitar player whose set-up passes the
// checks, the two ready-made part labels `switch` (the player's own set-up)
// and `drop` (the drop set-up, empty when there is none to show).

#include <cstddef>
#include <string>

#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::song_display {

inline constexpr std::size_t max_players = 2;
inline constexpr std::size_t max_player_name_chars = 80;
inline constexpr std::size_t max_setup_text_bytes = 1600;

// Checks one player and puts {"drop": label, "switch": label} under `name`
// as written, replacing an earlier entry of that name; a player that fails a
// check is left out without a message.
void add_player(json::Object& map, const std::string& name, const json::Value& player);

// Name to entry, in name order; an empty object when no player qualifies,
// when the song's guitar part is an intro recording, and when the player
// form names more players than a song has.
[[nodiscard]] json::Value guitar_players(const records::SourceFields& fields);

}  // namespace core::song_display
