#include "core/records/song_import_entry.hpp"

#include <array>
#include <string_view>

namespace core::records {
namespace {

enum Member : std::size_t { title, artist, lyrics };

constexpr std::array<std::string_view, 3> names = {"title", "artist", "lyrics"};

constexpr json::RecordShape shape{"Entry", names, json::Unknown::refuse, names.size()};

json::Read<Entry> entry_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Entry e;
  CORE_TRY(e.title, r.text(title));
  CORE_TRY(e.artist, r.optional_text(artist));
  CORE_TRY(e.lyrics, r.optional_text(lyrics));
  return e;
}

}  // namespace

json::Read<std::vector<Entry>> song_import_from_value(const json::Value& value, const json::Annotations* notes) {
  if (!value.is_array()) return unexpected(json::value_error(value, notes, "expected a list of songs"));
  std::vector<Entry> entries;
  entries.reserve(value.size());
  for (const auto& item : value.get_ref<const json::Array&>()) {
    CORE_TRY(auto entry, entry_from_value(item, notes));
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace core::records
