/*
 * Decides from the band settings whose show position counts and whether this device still leads.
 * The calls that need the library read it while they hold the band-state lock, so settings and
 * library facts are judged together. `select_as_leader` takes the action lock before both and
 * keeps it until the selection has run.
 */
#include "peer/leader_queries.hpp"

#include "peer/library_calls.hpp"
#include "peer/status_snapshot.hpp"

namespace peer {
namespace {

using Answer = core::Result<std::optional<FollowedPosition>>;

Answer own_position(PeerShared& shared) {
  CORE_TRY(auto local, local_stamped_position(*shared.library, shared.inputs));
  return std::optional(FollowedPosition{std::move(local.first), std::move(local.second)});
}

// The caller must hold the band-state lock, as the entry is read in place. The end test comes
// first because the later ones dereference the entry.
std::optional<FollowedPosition> entry_of(const BandState& band, const std::string& device, Clock::time_point now) {
  const auto entry = band.peers.find(device);
  if (entry == band.peers.end() || !entry->second.publish || !entry->second.position ||
      !heard_recently(entry->second, now))
    return std::nullopt;
  return FollowedPosition{device, *entry->second.position};
}

}  // namespace

Answer followed_position(PeerShared& shared, Clock::time_point now) {
  CORE_TRY(auto band, lock_state(shared.band));
  const Config& s = band->settings;
  if (!s.enabled) return s.key ? Answer(std::nullopt) : own_position(shared);
  // A followed device goes before the stored stamp: with `follow` on B and a stamp naming C, a
  // silent B gives none, not C's position.
  if (s.follow) return entry_of(*band, *s.follow, now);
  if (s.leadership) return s.publish ? own_position(shared) : Answer(entry_of(*band, s.leadership->leader, now));
  if (s.publish || !s.key) return own_position(shared);
  return Answer(std::nullopt);
}

core::Result<void> check_still_leader(const BandState& band, std::string_view own_id, std::string_view choice,
                                      const std::optional<core::following::Leader>& presented) {
  const Config& s = band.settings;
  const bool leads = !band.settings_damaged && s.enabled && s.publish && s.leadership &&
                     s.leadership->leader == own_id && s.leadership->choice == choice;
  // The test for an absent stamp must precede the dereference. The whole stamp is compared, so
  // matching leader and choice alone are not enough.
  if (!leads || !presented || *presented != *s.leadership) return core::fail(std::string(messages::leadership_taken));
  return core::ok();
}

core::Result<void> ensure_still_leader(PeerShared& shared, std::string_view choice,
                                       const std::optional<core::following::Leader>& presented) {
  CORE_TRY(auto band, lock_state(shared.band));
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  return check_still_leader(*band, facts.id, choice, presented);
}

core::Result<core::json::Value> select_as_leader(PeerShared& shared, const core::following::Leader& presented,
                                                 const std::function<core::Result<core::json::Value>()>& select) {
  // Held until this function returns, so `select` must not take this lock again.
  auto actions = shared.action_lock.lock();
  if (actions.poisoned()) return core::fail(std::string(messages::restart));
  {
    // This block ends before `select` runs, which frees the band-state lock for it.
    CORE_TRY(auto band, lock_state(shared.band));
    CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
    const Config& s = band->settings;
    const bool leads = !band->settings_damaged && !shared.sleeping && s.key && s.enabled && s.publish && !s.follow &&
                       !s.auto_follow && s.leadership && *s.leadership == presented && s.leadership->leader == facts.id;
    if (!leads) return core::fail(std::string(messages::no_longer_leading));
  }
  return select();
}

}  // namespace peer
