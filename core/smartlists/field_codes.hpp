#pragma once
// The codes by which smart-list rules and sort keys name a value of a song.
// They are stored in every definition, so they never change meaning.

#include <cstdint>

namespace core::smartlists::field {

enum : std::uint8_t {
  title = 1,
  artist = 2,
  color = 3,  // source field
  tags = 4,   // source field
  key = 5,
  bpm = 6,
  duration = 7,
  midi_song = 8,      // source field
  midi_program = 9,   // source field
  date_added = 10,    // source field
  last_played = 11,   // the agenda's last performance
  times_played = 12,  // the agenda's performances
  documents = 13,     // entries of a source field
  recordings = 14,    // entries of a source field
  presets = 15,       // attached presets
  active = 16,
  lyrics = 17,
  chords = 18,
  notes = 19,
  random_order = 20,  // sort key only
  date_updated = 21,  // source field
  id = 22,
  time_signature = 23,
  rating = 24,  // source field
};

inline constexpr std::uint8_t last = rating;

// Fields whose values are moments, compared with rule values read as dates.
[[nodiscard]] constexpr bool is_date(std::uint8_t code) {
  return code == date_added || code == last_played || code == date_updated;
}

}  // namespace core::smartlists::field
