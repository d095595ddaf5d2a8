#include "core/following/follow_leader.hpp"

#include "core/live/action_call.hpp"
#include "core/following/show_position.hpp"
#include "core/show/song_list.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/save.hpp"
#include "core/show/song_lookup.hpp"

namespace core::following {
namespace {

// An index must point at the leader's own song in the list this library has.
bool index_holds(const ShowPosition& leader, const std::vector<std::string>& list) {
  if (!leader.index) return true;
  return leader.current && *leader.index < list.size() && list[*leader.index] == *leader.current;
}

}  // namespace

Result<bool> follow_leader_position(LiveLibrary& live, const ShowPosition& leader, std::uint64_t now) {
  const Data& document = live.document();
  const std::vector<Song> songs = all_songs(document);
  if (leader.current && find_song(songs, *leader.current) == nullptr)
    return fail("Nummer van de leider ontbreekt of heeft een conflict");
  const auto list = song_list(document, songs, leader.set, now);
  if (!list) return fail("Zezododa van de leider ontbreekt of heeft een conflict");
  if (!index_holds(leader, *list)) return fail("Nummerpositie van de leider is gewijzigd");
  if (leader == show_position(document, now)) return false;
  CORE_CHECK(update_library(live.library, [&leader](Data& copy) -> Result<void> {
    copy.current = leader.current;
    copy.active_set = leader.set;
    copy.current_index = leader.index;
    return ok();
  }));
  saturating_increment(live.selection_counter);
  clear_preset_navigation(live);
  return true;
}

Result<bool> follow_leader(LiveLibrary& live, const ShowPosition& leader, bool renew, PlatformInputs& platform) {
  CORE_TRY(const bool changed, follow_leader_position(live, leader, unix_time_now(platform)));
  if (renew)
    live.follow_id = random_uuid_text(platform);
  else if (!changed)
    saturating_increment(live.selection_counter);
  return changed;
}

}  // namespace core::following
