#include "core/following/show_position.hpp"

#include "core/show/current_song.hpp"

namespace core::following {

void start_show_time(LiveLibrary& live, PlatformInputs& platform) {
  live.session = random_uuid_text(platform);
  live.follow_id = random_uuid_text(platform);
}

ShowPosition show_position(const Data& document, std::uint64_t now) {
  const auto list = current_song_position(document, now);
  return {document.current, document.active_set, current_song_index(document, list)};
}

StampedPosition stamped_show_position(LiveLibrary& live, std::uint64_t now) {
  ShowPosition position = show_position(live.document(), now);
  if (live.last_stamped_position != position) {
    saturating_increment(live.position_sequence);
    live.last_stamped_position = position;
  }
  return {live.session, live.position_sequence, std::move(position)};
}

}  // namespace core::following
