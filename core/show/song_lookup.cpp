/*
 * Finds one song by id while decoding as few song values as possible: the raw JSON id is compared
 * first, and only a match is turned into a record. The free function walks the store on each call,
 * while the index keeps a map from id to item keys and rebuilds it when the store's stamp differs.
 * Both pass over a match that does not read as a song and try the next.
 */
#include "core/show/song_lookup.hpp"

#include <algorithm>

#include "core/library/item_values.hpp"

namespace core::show {
namespace {

// Where a song value keeps its id: the member `id` of the object form, the
// first value of the positional form.
const json::Value* own_id(const json::Value& value) {
  if (value.is_object()) {
    const auto it = value.find("id");
    return it == value.end() ? nullptr : &*it;
  }
  if (value.is_array() && !value.empty()) return &value.front();
  return nullptr;
}

}  // namespace

std::optional<records::Song> find_song(const library::Data& document, std::string_view id) {
  std::optional<records::Song> found;
  library::for_each_current_value(document.store, records::song_key_prefix, [&](const json::Value& value) {
    // The walk has no early exit, so this skips the remaining items once a song is found.
    if (found) return;
    const json::Value* stored = own_id(value);
    if (stored == nullptr || !stored->is_string() || stored->get_ref<const std::string&>() != id) return;
    if (auto song = records::song_from_value(value)) found = std::move(song).value();
  });
  return found;
}

std::optional<records::Song> SongIndex::find(const library::Data& document, std::string_view id) {
  const auto& revisions = document.store.revisions();
  if (stamp_ != document.store.stamp()) {
    keys_.clear();
    for (auto it = revisions.lower_bound(records::song_key_prefix);
         it != revisions.end() && it->first.starts_with(records::song_key_prefix); ++it) {
      const json::Value* value = library::current_value(it->second);
      const json::Value* stored = value != nullptr ? own_id(*value) : nullptr;
      if (stored != nullptr && stored->is_string()) keys_[stored->get_ref<const std::string&>()].push_back(it->first);
    }
    // Set after the walk, so a build cut short by an exception is not taken for a finished one.
    stamp_ = document.store.stamp();
  }
  const auto found = keys_.find(id);
  if (found == keys_.end()) return std::nullopt;
  // Relies on the stamp check above: each key was stored from these same revisions and had a
  // current value then, so neither the lookup nor the dereference is tested.
  for (const std::string& key : found->second)
    if (auto song = records::song_from_value(*library::current_value(revisions.find(key)->second)))
      return std::move(song).value();
  return std::nullopt;
}

const records::Song* find_song(std::span<const records::Song> songs, std::string_view id) {
  const auto it = std::find_if(songs.begin(), songs.end(), [id](const records::Song& song) { return song.id == id; });
  return it == songs.end() ? nullptr : &*it;
}

}  // namespace core::show
