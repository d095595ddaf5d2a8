/*
 * Looks up members of a JSON view so that an absent or wrongly typed one reads as null and a song
 * without a usable title gets the default title.
 */
#include "output/view_lookup.hpp"

#include "output/messages.hpp"
#include "output/status_records.hpp"

namespace output {

const core::json::Value& member_or_null(const core::json::Value& value, std::string_view key) {
  // Static, so that the reference returned for a miss outlives the call.
  static const core::json::Value null;
  if (!value.is_object()) return null;
  const auto it = value.find(key);
  return it == value.end() ? null : *it;
}

std::string song_title(const core::json::Value& view, const std::string& song_id) {
  const auto& songs = member_or_null(view, "songs");
  const auto* song = songs.is_array() ? json_id(songs.get_ref<const core::json::Array&>(), core::json::Value(song_id))
                                      : nullptr;
  const auto* title = song ? core::json::text_member(*song, "title") : nullptr;
  return title ? *title : std::string(messages::default_title);
}

}  // namespace output
