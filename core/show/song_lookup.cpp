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
    if (found) return;
    const json::Value* stored = own_id(value);
    if (stored == nullptr || !stored->is_string() || stored->get_ref<const std::string&>() != id) return;
    if (auto song = records::song_from_value(value)) found = std::move(song).value();
  });
  return found;
}

const records::Song* find_song(std::span<const records::Song> songs, std::string_view id) {
  const auto it = std::find_if(songs.begin(), songs.end(), [id](const records::Song& song) { return song.id == id; });
  return it == songs.end() ? nullptr : &*it;
}

}  // namespace core::show
