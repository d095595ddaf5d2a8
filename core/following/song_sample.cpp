/*
 * Finds a song's sample by parsing the catalogue text on each call and scanning its entries in
 * order, so the first match wins. The song's own choice field, when present, decides alone: if it
 * is unreadable or matches no entry, the source id is not tried.
 */
#include "core/following/song_sample.hpp"

#include "core/json/equal.hpp"
#include "core/json/reader.hpp"
#include "core/records/source_fields.hpp"
#include "core/song_display/source_field.hpp"

namespace core::following {
namespace {

using song_display::text_member;

std::string text_or_empty(const std::string* text) { return text != nullptr ? *text : std::string(); }

SampleEntry entry_of(const json::Value& entry) {
  // Only a folder that text_member does not find gets the default; an empty folder text is kept.
  const std::string* folder = text_member(entry, "folder");
  return {folder != nullptr ? *folder : std::string(default_sample_folder), text_or_empty(text_member(entry, "file")),
          text_or_empty(text_member(entry, "label"))};
}

// `catalogue` must already be known to be an array, as get_ref does not convert other types.
template <class Matches>
std::optional<SampleEntry> first_entry(const json::Value& catalogue, Matches matches) {
  for (const json::Value& entry : catalogue.get_ref<const json::Array&>())
    if (matches(entry)) return entry_of(entry);
  return std::nullopt;
}

// An entry whose `songs` is missing or not an array lists no song, so it can still be picked by
// its file.
bool lists_source_id(const json::Value& entry, const std::string& source_id) {
  const auto songs = entry.find("songs");
  if (songs == entry.end() || !songs->is_array()) return false;
  for (const json::Value& song : songs->get_ref<const json::Array&>()) {
    const std::string* id = text_member(song, "source_id");
    if (id != nullptr && *id == source_id) return true;
  }
  return false;
}

}  // namespace

json::Value sample_entry_to_value(const SampleEntry& entry) {
  return {{"file", entry.file}, {"folder", entry.folder}, {"label", entry.label}};
}

std::optional<SampleEntry> catalogue_entry_for_song(const records::Song& song, std::string_view catalogue) {
  // The catalogue is the program's own text, not outside input.
  const auto entries = json::read(catalogue, catalogue.size());
  if (!entries || !entries->is_array()) return std::nullopt;
  if (const auto field = song.source_fields.find(sample_field); field != song.source_fields.end()) {
    const auto choice = json::read(field->second, records::max_source_field_value_bytes);
    if (!choice) return std::nullopt;
    const auto file = choice->find("file");
    // With {"file": ""} the song has no sample, even if an entry lists its source id. A `file`
    // that is not a string passes on to the comparison.
    if (file == choice->end() || (file->is_string() && file->get_ref<const std::string&>().empty()))
      return std::nullopt;
    return first_entry(*entries, [&file](const json::Value& entry) {
      const auto own = entry.find("file");
      return own != entry.end() && json::same_value(*own, *file);
    });
  }
  if (!song.source_id) return std::nullopt;
  return first_entry(*entries, [&song](const json::Value& entry) { return lists_source_id(entry, *song.source_id); });
}

}  // namespace core::following
