#pragma once
// The rules that every song the library writes or takes in must follow.

#include "core/records/song.hpp"
#include "core/result.hpp"

namespace core::records {

inline constexpr std::size_t max_song_title_chars = 80;
inline constexpr std::size_t max_song_artist_chars = 120;
inline constexpr std::size_t max_song_lyrics_bytes = 32000;
inline constexpr std::size_t max_song_chords_bytes = 16000;
inline constexpr std::size_t max_song_notes_bytes = 8000;
inline constexpr std::size_t max_song_short_text_chars = 24;  // key and time signature
inline constexpr std::size_t max_song_presets = 64;

// Nothing when the song follows every rule, else "Nummergegevens ongeldig";
// the rules share the message, so their order does not show.
[[nodiscard]] Result<void> validate_song(const Song& song);

}  // namespace core::records
