#include "output/state/view_lookup.hpp"

#include "output/routes/messages.hpp"

namespace output {

const core::json::Value& member_or_null(const core::json::Value& value, std::string_view key) {
  static const core::json::Value null;
  if (!value.is_object()) return null;
  const auto it = value.find(key);
  return it == value.end() ? null : *it;
}

std::string song_title(core::live::LiveLibrary& live, const std::string& song_id) {
  // The view's songs are the library's songs, found by id the same way.
  const auto song = core::live::find_song(live, song_id);
  return song ? song->title : std::string(messages::default_title);
}

}  // namespace output
