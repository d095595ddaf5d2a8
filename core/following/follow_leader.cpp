#include "core/following/follow_leader.hpp"

#include "core/following/messages.hpp"
#include "core/live/action_call.hpp"
#include "core/following/show_position.hpp"
#include "core/show/song_list.hpp"
#include "core/library/save.hpp"

namespace core::following {
namespace {

// An index must point at the leader's own song in the list this library has.
bool index_holds(const show::ShowPosition& leader, const std::vector<std::string>& list) {
  if (!leader.index) return true;
  return leader.current && *leader.index < list.size() && list[*leader.index] == *leader.current;
}

}  // namespace

Result<bool> follow_leader_position(live::LiveLibrary& live, const show::ShowPosition& leader, std::uint64_t now,
                                    const show::CurrentList& current) {
  const library::Data& document = live.document();
  if (leader.current && !live::find_song(live, *leader.current)) return fail(messages::leader_song_missing);
  const auto list = show::named_song_list(document, leader.set, now, current);
  if (!list) return fail(messages::leader_setlist_missing);
  if (!index_holds(leader, *list)) return fail(messages::leader_position_changed);
  // Under the same set list the leader's list is this device's current one,
  // so the songs are not read and sorted a second time to compare.
  if (leader.set == document.active_set && leader == show_position(document, *list)) return false;
  CORE_CHECK(library::update_library(live.library, [&leader](library::Data& copy) -> Result<void> {
    copy.current = leader.current;
    copy.active_set = leader.set;
    copy.current_index = leader.index;
    return ok();
  }));
  live::saturating_increment(live.selection_counter);
  live::clear_preset_navigation(live);
  return true;
}

Result<bool> follow_leader(live::LiveLibrary& live, const show::ShowPosition& leader, bool renew,
                           text::PlatformInputs& platform, const show::CurrentList& current) {
  CORE_TRY(const bool changed, follow_leader_position(live, leader, live::unix_time_now(platform), current));
  if (renew) live.follow_id = text::random_uuid_text(platform);
  else if (!changed) live::saturating_increment(live.selection_counter);
  return changed;
}

}  // namespace core::following
