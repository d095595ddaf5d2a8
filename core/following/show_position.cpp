#include "core/following/show_position.hpp"

#include "core/show/current_song.hpp"

namespace core::following {

void start_show_time(LiveLibrary& live, PlatformInputs& platform) {
  live.session = random_uuid_text(platform);
  live.follow_id = random_uuid_text(platform);
}

ShowPosition show_position(const Data& document, std::uint64_t now) {
  return show_position(document, current_song_position(document, now));
}

ShowPosition show_position(const Data& document, const std::vector<std::string>& list) {
  return {document.current, document.active_set, current_song_index(document, list)};
}

StampedPosition stamped_show_position(LiveLibrary& live, std::uint64_t now) {
  return stamped_show_position(live, show_position(live.document(), now));
}

StampedPosition stamped_show_position(LiveLibrary& live, ShowPosition position) {
  if (live.last_stamped_position != position) {
    saturating_increment(live.position_sequence);
    live.last_stamped_position = position;
  }
  return {live.session, live.position_sequence, std::move(position)};
}

}  // namespace core::following
