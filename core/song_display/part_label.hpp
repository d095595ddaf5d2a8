#pragma once
// The part labels of a guitar player: a line that names the instrument and
// tuning of one way of playing the song, with the pedal setting beside it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"

namespace core::song_display {

inline constexpr std::size_t max_label_chars = 240;
inline constexpr std::size_t max_pedal_chars = 100;

struct PartLabel {
  std::string label;
  std::string pedal;

  friend bool operator==(const PartLabel&, const PartLabel&) = default;
};

// {"label": ..., "pedal": ...}
[[nodiscard]] json::Value part_label_to_value(const PartLabel& label);

// For each of `keys`, in order, whose member of `record` is a non-empty
// text: that text, after "Basis: " for `base_tuning` and "Naar: " for
// `target_tuning`. Missing, empty and non-text members give no part.
[[nodiscard]] std::vector<std::string> label_parts(const json::Value& record, std::span<const std::string_view> keys);

// The parts joined, and the record's `pedal` (empty unless a text), each
// without control characters and cut to its length; nothing is trimmed.
[[nodiscard]] PartLabel player_label(const json::Value& record, std::span<const std::string_view> keys);

}  // namespace core::song_display
