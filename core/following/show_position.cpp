#include "core/following/show_position.hpp"

#include "core/show/current_song.hpp"

namespace core::following {

void start_show_time(live::LiveLibrary& live, text::PlatformInputs& platform) {
  live.session = text::random_uuid_text(platform);
  live.follow_id = text::random_uuid_text(platform);
}

show::ShowPosition show_position(const library::Data& document, std::uint64_t now) {
  const auto list = show::current_song_position(document, now);
  return {document.current, document.active_set, show::current_song_index(document, list)};
}

show::StampedPosition stamped_show_position(live::LiveLibrary& live, std::uint64_t now) {
  show::ShowPosition position = show_position(live.document(), now);
  if (live.last_stamped_position != position) {
    live::saturating_increment(live.position_sequence);
    live.last_stamped_position = position;
  }
  return {live.session, live.position_sequence, std::move(position)};
}

}  // namespace core::following
