#pragma once
// The title colours of a song on the players' screens: one for the bass
// player, which follows the tuning unless the song fixes it, and one for the
// guitar players, which is only ever the song's own choice.

#include <string>

#include "core/records/source_fields.hpp"

namespace core::song_display {

// "blue", "orange", "pink", "purple" or empty.
[[nodiscard]] std::string title_color(const records::SourceFields& fields);

// "red", "green", "blue", "pink", "orange", "purple", "yellow" or empty.
[[nodiscard]] std::string guitar_title_color(const records::SourceFields& fields);

}  // namespace core::song_display
