#include "core/following/show_position.hpp"

#include "core/show/current_song.hpp"

namespace core::following {

void start_show_time(live::LiveLibrary& live, text::PlatformInputs& platform) {
  live.session = text::random_uuid_text(platform);
  live.follow_id = text::random_uuid_text(platform);
  live.recorder_session = text::random_uuid_text(platform);
}

show::ShowPosition show_position(const library::Data& document, std::uint64_t now) {
  return show_position(document, show::current_song_position(document, now));
}

show::ShowPosition show_position(const library::Data& document, const std::vector<std::string>& list) {
  return {document.current, document.active_set, show::current_song_index(document, list)};
}

show::StampedPosition stamped_show_position(live::LiveLibrary& live, std::uint64_t now) {
  return stamped_show_position(live, show_position(live.document(), now));
}

show::StampedPosition stamped_show_position(live::LiveLibrary& live, show::ShowPosition position) {
  if (live.last_stamped_position != position) {
    live::saturating_increment(live.position_sequence);
    live.last_stamped_position = position;
  }
  return {live.session, live.position_sequence, std::move(position)};
}

}  // namespace core::following
