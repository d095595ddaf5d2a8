/*
 * Decides whether a song follows the value rules by joining the checks of its id, texts, numbers,
 * source pair and presets. They run from left to right and stop at the first that fails.
 */
#include "core/records/song_check.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/records/messages.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::records {
namespace {

// The limit counts bytes, not characters: 16001 letters of two bytes are 32002 bytes and exceed
// the 32000 for lyrics. Size goes first, so an oversized text is not scanned.
bool valid_long_text(std::string_view text, std::size_t most_bytes) {
  return text.size() <= most_bytes && text::valid_free_text(text);
}

bool valid_texts(const Song& s) {
  return text::valid_text(s.title, 1, max_song_title_chars) && text::valid_text(s.artist, 0, max_song_artist_chars) &&
         valid_long_text(s.lyrics, max_song_lyrics_bytes) && valid_long_text(s.chords, max_song_chords_bytes) &&
         valid_long_text(s.notes, max_song_notes_bytes) && text::valid_text(s.key, 0, max_song_short_text_chars) &&
         text::valid_text(s.time_signature, 0, max_song_short_text_chars);
}

// An absent number passes, and both bounds are included: a bpm of 400 passes, 401 fails.
bool within(const std::optional<std::uint16_t>& n, std::uint16_t least, std::uint16_t most) {
  return !n || (*n >= least && *n <= most);
}

bool valid_numbers(const Song& s) {
  return within(s.bpm, 1, 400) && within(s.duration_seconds, 0, 10800) && s.auto_scroll_pre_roll_seconds <= 600 &&
         within(s.auto_scroll_duration_seconds, 1, 10800);
}

// Most songs link one preset or none, which cannot repeat: only a longer
// list is sorted to look for a repeat.
bool valid_presets(const std::vector<std::string>& presets) {
  // Bounds the work of the steps below to 64 ids.
  if (presets.size() > max_song_presets) return false;
  if (!std::all_of(presets.begin(), presets.end(), [](const std::string& id) { return text::is_uuid_text(id); }))
    return false;
  if (presets.size() < 2) return true;
  // The views point into `presets`, so sorting them leaves the user's order alone. Equal ids end
  // up side by side, where adjacent_find meets them.
  std::vector<std::string_view> sorted(presets.begin(), presets.end());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace

Result<void> validate_song(const Song& s) {
  if (text::is_uuid_text(s.id) && valid_texts(s) && valid_numbers(s) &&
      validate_source_fields(s.source_id, s.source_fields) && valid_presets(s.presets))
    return ok();
  return fail(messages::song_data_invalid);
}

}  // namespace core::records
