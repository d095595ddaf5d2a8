/*
 * Reads titles out of stored song values and gathers those of songs in conflict.
 */
#include "core/library/song_titles.hpp"

#include "core/library/item_values.hpp"
#include "core/records/song.hpp"

namespace core::library {

// The pointer reaches into `value`, so it holds only while that value lives unchanged; a missing
// or non-string title gives null.
const std::string* song_value_title(const json::Value& value) {
  if (!value.is_object()) return nullptr;
  const auto title = value.find("title");
  return title != value.end() && title->is_string() ? &title->get_ref<const std::string&>() : nullptr;
}

std::set<std::string, std::less<>> conflicted_song_titles(const sync::Store& store) {
  std::set<std::string, std::less<>> titles;
  for_each_conflicted_value(store, records::song_key_prefix, [&](const json::Value* value) {
    if (value == nullptr) return;
    if (const std::string* title = song_value_title(*value)) titles.insert(*title);
  });
  return titles;
}

// True only for a title found among conflicted songs; one borne only by songs without a conflict
// gives false. Each call walks the store anew.
bool find_song_by_title(const sync::Store& store, std::string_view title) {
  const auto titles = conflicted_song_titles(store);
  return titles.find(title) != titles.end();
}

}  // namespace core::library
