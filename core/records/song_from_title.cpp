/*
 * Builds a song around a freshly drawn id and a title moved in from the caller.
 */
#include "core/records/song_from_title.hpp"

#include <utility>

namespace core::records {

Song new_song_from_title(std::string title, text::PlatformInputs& inputs) {
  Song song;
  song.id = text::random_uuid_text(inputs);
  song.title = std::move(title);
  return song;
}

}  // namespace core::records
