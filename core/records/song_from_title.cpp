#include "core/records/song_from_title.hpp"

#include <utility>

namespace core {

Song new_song_from_title(std::string title, PlatformInputs& inputs) {
  Song song;
  song.id = random_uuid_text(inputs);
  song.title = std::move(title);
  return song;
}

}  // namespace core
