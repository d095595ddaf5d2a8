#pragma once
// The set list record with its breaks and timing values: the stored JSON form
// and its reader. The reader checks only JSON types; the rules are the set
// list check's (core/smartlists/setlist_check.hpp).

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

// Library items that hold a set list have the key "set:" and its id.
inline constexpr std::string_view setlist_key_prefix = "set:";

// A pause or a set break, standing before the song at `before_index` (the
// number of songs places it after the last one). The list of breaks keeps the
// order it was given in; nothing ties that order to `before_index`.
struct SetBreak {
  std::uint64_t before_index = 0;
  std::string kind;  // "pause" or "set"
  std::string name;
  std::uint16_t duration_seconds = 0;
  bool exclude_duration = false;
  std::optional<std::string> source_id;
  SourceFields source_fields;

  friend bool operator==(const SetBreak&, const SetBreak&) = default;
};

// Changeover and default durations in seconds, and zero-based song positions.
struct Timing {
  std::uint16_t between_songs = 0;
  std::uint16_t between_linked = 0;
  std::uint16_t default_song = 0;
  std::vector<std::uint64_t> linked;     // songs linked to the song before them
  std::vector<std::uint64_t> completed;  // songs marked completed

  friend bool operator==(const Timing&, const Timing&) = default;
};

// Members in their stored order; a copy is a deep copy.
struct Setlist {
  std::string id;
  std::string name;
  std::vector<std::string> songs;  // song ids; one may occur more than once
  std::vector<SetBreak> breaks;
  Timing timing;
  std::optional<std::string> source_id;
  SourceFields source_fields;

  friend bool operator==(const Setlist&, const Setlist&) = default;
};

// Reads a set list from its object, or from the array of its values in member
// order, which may end after any value from `songs` on; breaks and timing
// likewise (a break's array may end after `duration_seconds`, the timing's
// anywhere). Unknown members are refused in all three records; members given
// twice are refused when `notes` (the annotations of the text the value was
// read from) are given.
[[nodiscard]] json::Read<Setlist> setlist_from_value(const json::Value& value,
                                                     const json::Annotations* notes = nullptr);

// The stored form: all seven members, every break's seven and the timing's
// five, absent source ids as null.
[[nodiscard]] json::Value setlist_to_value(const Setlist& setlist);
// Appends the canonical text of `setlist_to_value(setlist)`, without
// building the value.
void append_setlist_text(std::string& out, const Setlist& setlist);

}  // namespace core::records
