/*
 * Turns an import list into entries in list order, all or nothing: the first item that fails ends
 * the read with its error.
 */
#include "core/records/song_import_entry.hpp"

#include "core/json/record_table.hpp"

namespace core::records {
namespace {

constexpr auto table =
    json::record_table<Entry>("Entry", json::Unknown::refuse, 3, json::member("title", &Entry::title),
                              json::member("artist", &Entry::artist), json::member("lyrics", &Entry::lyrics));

json::Read<Entry> entry_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(table, value, notes);
}

}  // namespace

json::Read<std::vector<Entry>> song_import_from_value(const json::Value& value, const json::Annotations* notes) {
  // Has to precede get_ref below, which needs the value to hold an array. An empty list passes and
  // gives no entries.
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
