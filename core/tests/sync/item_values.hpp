/*
 * Builds small records with a few fields set, turns them into the JSON values that items hold, and
 * files such values in a store as revisions without parents. Ids have fixed defaults, so calls
 * without arguments describe the same item each time; a test that needs two items of one kind
 * passes its own id.
 */
#pragma once
// Sound item values of every library kind, and a store that holds them as
// single revisions, for the tests of the checks that read stored items.

#include <optional>
#include <string>

#include "core/agenda/event_json.hpp"
#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/records/source_layout.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/sync/revision.hpp"
#include "core/sync/store.hpp"
#include "core/tests/agenda/sample_event.hpp"

namespace core::sync::fixtures {

inline constexpr const char* song_id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
inline constexpr const char* other_song_id = "0b1e6a52-7c1d-4f0e-9a53-2e8f3c1d4b77";

// Returns the record itself, so a test can change fields before song_to_value turns it into JSON.
inline records::Song sample_song(std::string id = song_id, std::string title = "Zaterdag") {
  records::Song song;
  song.id = std::move(id);
  song.title = std::move(title);
  song.key = "C";
  song.bpm = 120;
  return song;
}

inline json::Value song_value(std::string id = song_id) { return records::song_to_value(sample_song(std::move(id))); }

inline json::Value setlist_value(std::string id = "3c5e7a90-1b2d-4e6f-8a9b-0c1d2e3f4a5b") {
  records::Setlist set;
  set.id = std::move(id);
  set.name = "Optreden";
  return records::setlist_to_value(set);
}

inline json::Value preset_value(std::string id = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d") {
  presets::Preset preset;
  preset.id = std::move(id);
  preset.name = "Intro";
  return presets::preset_to_value(preset);
}

inline json::Value device_value(std::string id = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d") {
  presets::Device device;
  device.id = std::move(id);
  device.name = "Nord";
  device.numbering = "0..127";
  return presets::device_to_value(device);
}

inline json::Value layout_value(std::string id = "5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b") {
  // Filled by position, so this line depends on the member order of SourceLayout.
  return records::source_layout_to_value(records::SourceLayout{std::move(id), std::nullopt, {}});
}

inline json::Value event_value() { return agenda::event_to_json(agenda::testing::sample_event()); }
// Key and value come from separate sample_event calls and belong together only while that function
// returns the same event.
inline std::string event_key() { return agenda::item_key(agenda::testing::sample_event()); }

// Adds a first revision of `key` with `value` (none: a deletion) to `store`.
inline void put(Store& store, const std::string& key, std::optional<json::Value> value,
                const std::string& actor = "dev:w1-0") {
  // The revision never gets parents, so a second put on the same key with another value makes a
  // fork, not a successor.
  Revision revision(key, actor, {}, std::move(value));
  ItemRevisions item;
  // set_item is handed the full item, so the revisions already there are copied in first.
  if (const auto it = store.revisions().find(key); it != store.revisions().end()) item = it->second;
  item.emplace(revision.revision_id(), revision);
  store.set_item(key, std::move(item));
}

}  // namespace core::sync::fixtures
