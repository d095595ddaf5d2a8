#pragma once
// Which sample of the catalogue belongs to a song: the song's own choice in
// its source field "divadi.sample.v1", else the catalogue entry of the
// song's source id.

#include <optional>
#include <string>
#include <string_view>

#include "core/following/builtin_samples.hpp"
#include "core/json/value.hpp"
#include "core/records/song.hpp"

namespace core::following {

inline constexpr std::string_view sample_field = "divadi.sample.v1";
inline constexpr std::string_view default_sample_folder = "DIVADI-Samples";

struct SampleEntry {
  std::string folder;
  std::string file;
  std::string label;

  friend bool operator==(const SampleEntry&, const SampleEntry&) = default;
};

// {"file", "folder", "label"}
[[nodiscard]] json::Value sample_entry_to_value(const SampleEntry& entry);

// The first entry of `catalogue` (a JSON array text) whose `file` equals the
// choice's `file`, or, without a choice, that lists the song's source id.
// Nothing when the choice is unreadable, names no file, names the empty
// file (the song has no sample) or a file the catalogue lacks.
[[nodiscard]] std::optional<SampleEntry> catalogue_entry_for_song(
    const records::Song& song, std::string_view catalogue = builtin_sample_catalogue());

}  // namespace core::following
