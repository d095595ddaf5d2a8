#include "core/library/song_titles.hpp"

#include "core/library/item_values.hpp"
#include "core/records/song.hpp"

namespace core::library {

std::set<std::string, std::less<>> conflicted_song_titles(const sync::Store& store) {
  std::set<std::string, std::less<>> titles;
  for_each_conflicted_value(store, records::song_key_prefix, [&](const json::Value* value) {
    if (value == nullptr || !value->is_object()) return;
    const auto title = value->find("title");
    if (title != value->end() && title->is_string()) titles.insert(title->get_ref<const std::string&>());
  });
  return titles;
}

bool find_song_by_title(const sync::Store& store, std::string_view title) {
  const auto titles = conflicted_song_titles(store);
  return titles.find(title) != titles.end();
}

}  // namespace core::library
