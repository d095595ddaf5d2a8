#include "core/following/show_position.hpp"

#include "core/show/current_song.hpp"

namespace core::following {

void start_show_time(live::LiveLibrary& live, text::PlatformInputs& platform) {
  live.session = text::random_uuid_text(platform);
  live.follow_id = text::random_uuid_text(platform);
  live.recorder_session = text::random_uuid_text(platform);
}

show::ShowPosition show_position(const library::Data& document, std::uint64_t now) {
  // Without a current song or a kept index no song list gives an index, so
  // the songs are not read: the band's status asks for this every few
  // milliseconds, and reading 2,000 songs costs far more than the answer.
  if (!document.current && !document.current_index) return {std::nullopt, document.active_set, std::nullopt};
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
