#pragma once
// A library bundle: songs, set lists, presets, devices and source layouts to
// take in at once, with an optional local profile and the heads that the
// sender read of each item. The bundle imports and the outside-export
// conversion send their items in this form; core's own conversion hands its
// records over as they are.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/library/local_profile.hpp"
#include "core/sync/heads_value.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/records/source_layout.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"

namespace core::library {

// The item keys of presets and devices; those of the other lists are their
// records' own (`records::song_key_prefix` and its siblings).
inline constexpr std::string_view preset_key_prefix = "preset:";
inline constexpr std::string_view device_key_prefix = "device:";

// The value of each item of a bundle as it was committed, by item key.
using ItemValues = std::map<std::string, json::Value, std::less<>>;

// The lists keep the order they were sent in.
struct Bundle {
  std::vector<records::Song> songs;
  std::vector<records::Setlist> sets;
  std::vector<presets::Preset> presets;
  std::vector<presets::Device> devices;
  std::vector<records::SourceLayout> source_layouts;
  std::optional<LocalProfile> local_profile;
  sync::HeadsMap heads;  // item key → the heads the sender expects

  friend bool operator==(const Bundle&, const Bundle&) = default;
};

// Reads the object of the seven members (`songs`, `sets`, `presets`,
// `devices` and `heads` required; `source_layouts` absent for none, but never
// null; `local_profile` absent or null for none; unknown members refused,
// and members given twice when `notes` are given) or the array of exactly
// the seven values. Every element must read as its record; nothing is
// checked across elements or against the records' rules.
[[nodiscard]] json::Read<Bundle> bundle_from_json(const json::Value& value, const json::Annotations* notes = nullptr);

}  // namespace core::library
