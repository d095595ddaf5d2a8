#pragma once
// Library stores of songs for the store benchmarks, built through commits the
// way a device builds its library.

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/json/value.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/store.hpp"

namespace bench {

inline std::string song_key(int i) {
  char id[48];
  std::snprintf(id, sizeof id, "song:0b8e6f1c-3a1d-4e2b-9f00-%012d", i);
  return id;
}

// A song record with every member, `lyrics_bytes` of lyrics, in `version`.
inline core::json::Value song_value(int i, std::size_t lyrics_bytes, int version) {
  using core::json::Value;
  std::string lyrics;
  while (lyrics.size() < lyrics_bytes) lyrics += "Zing met ons mee, \xc3\xa9\xc3\xa9n keer nog\n";
  lyrics.resize(lyrics_bytes);
  return Value{{"id", song_key(i).substr(5)},
               {"title", "Nummer " + std::to_string(i) + " versie " + std::to_string(version)},
               {"artist", "De Band"},
               {"active", true},
               {"presets", Value::array()},
               {"lyrics", lyrics},
               {"chords", "C G Am F"},
               {"notes", ""},
               {"key", "C"},
               {"bpm", 90 + i % 80},
               {"duration_seconds", 180 + i % 60},
               {"time_signature", "4/4"},
               {"auto_scroll_pre_roll_seconds", 0},
               {"auto_scroll_duration_seconds", nullptr},
               {"source_id", nullptr},
               {"source_fields", Value::object()}};
}

inline constexpr std::uint64_t base_clock = 1'700'000'000'000;

// Commits `value` over the item's current heads; the fixtures only make
// commits that succeed.
inline std::string commit(core::sync::Store& store, const std::string& key, const std::string& device,
                          core::json::Value value, std::uint64_t now) {
  auto id = core::sync::commit_change(store, key, device, std::move(value),
                                      core::sync::item_heads(store.revisions(), key), now);
  assert(id.ok());
  return std::move(id).value();
}

// A library of `songs` songs, each committed once by one device.
inline core::sync::Store song_store(int songs, std::size_t lyrics_bytes) {
  core::sync::Store store(std::string(core::sync::store_format), "bench-library");
  for (int i = 0; i < songs; ++i) commit(store, song_key(i), "pc-1", song_value(i, lyrics_bytes, 0), base_clock + i);
  return store;
}

}  // namespace bench
