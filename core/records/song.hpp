#pragma once
// The song record of the band library: its stored JSON form and its reader.
// The reader checks only JSON types; the value rules are validate_song's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::records {

// Library items that hold a song have the key "song:" and the song's id.
inline constexpr std::string_view song_key_prefix = "song:";

// Members in their stored order; a copy is a deep copy.
struct Song {
  std::string id;
  std::string title;
  std::string artist;
  bool active = true;
  std::vector<std::string> presets;  // preset ids, in the user's order
  std::string lyrics;
  std::string chords;
  std::string notes;
  std::string key;
  std::optional<std::uint16_t> bpm;
  std::optional<std::uint16_t> duration_seconds;
  std::string time_signature;
  std::uint16_t auto_scroll_pre_roll_seconds = 0;
  std::optional<std::uint16_t> auto_scroll_duration_seconds;
  std::optional<std::string> source_id;
  SourceFields source_fields;

  friend bool operator==(const Song&, const Song&) = default;
};

// Reads a song from its object, or from the array of its values in member
// order, which may end after any value from `title` on. Unknown members are
// refused; members given twice are refused when `notes` (the annotations of
// the text the value was read from) are given.
[[nodiscard]] json::Read<Song> song_from_value(const json::Value& value, const json::Annotations* notes = nullptr);
// The same from a value the caller gives up, its texts moved out.
[[nodiscard]] json::Read<Song> take_song(json::Value&& value, const json::Annotations* notes = nullptr);

// The stored form: all sixteen members, absent optional values as null.
[[nodiscard]] json::Value song_to_value(const Song& song);
// Appends the canonical text of `song_to_value(song)`.
void append_song_text(std::string& out, const Song& song);

[[nodiscard]] inline std::string song_item_key(const Song& song) { return std::string(song_key_prefix) + song.id; }

}  // namespace core::records
