#pragma once
// The guitar part text: one line for the players' screens that names the
// player of the flat form and the set-up.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/records/source_fields.hpp"

namespace core::song_display {

inline constexpr std::size_t max_part_text_chars = 240;
inline constexpr std::string_view intro_part_text = "Intro-opname \xc2\xb7 geen live gitaarpartij";

// The flat form's member, instrument, tuning, "Drop-pedaal: " with the
// pedal, and notes, each only when it says something, joined; without
// control characters and cut, not trimmed. The intro text for an intro
// recording; empty without a record or a named member. The player form
// does not enter it.
[[nodiscard]] std::string guitar_part_text(const records::SourceFields& fields);

}  // namespace core::song_display
