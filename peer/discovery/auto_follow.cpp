/*
 * While the automatic choice is on, each pass lists the recent publishers and needs exactly one.
 * The first pass to see it notes it as the candidate with the time, and a pass at least two
 * seconds later adopts it. Adoption writes the settings file first and switches the band state
 * only once that succeeded.
 */
#include "peer/discovery/auto_follow.hpp"

#include <vector>

#include "core/files/atomic_write.hpp"

namespace peer {
namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

// Whole seconds, as the peer table's times are compared everywhere.
std::int64_t whole_seconds(Clock::duration elapsed) { return duration_cast<seconds>(elapsed).count(); }

std::vector<std::string> recent_publishers(const BandState& band, Clock::time_point now) {
  std::vector<std::string> ids;
  // Truncation turns 7.9 s into 7, so a device counts until a full 8 s have passed since it was
  // heard.
  for (const auto& [key, entry] : band.peers)
    if (entry.publish && whole_seconds(now - entry.last_heard) <= 7) ids.push_back(entry.id);
  return ids;
}

bool adopt(PeerShared& shared, BandState& band, const std::string& id, Clock::time_point now) {
  Config next = copy_settings(band.settings);
  next.follow = id;
  next.auto_follow = false;
  const auto saved = core::files::replace_file(shared.settings_path, core::files::temporary_path(shared.settings_path),
                                               write_settings(next));
  // On failure the settings in memory stay as they were, still with `auto_follow` on. Restarting
  // the candidate's time puts the next write attempt at least two seconds away.
  if (!saved) {
    band.error = std::string(messages::follow_not_saved);
    band.auto_follow_candidate = {id, now};
    return false;
  }
  for (auto& [key, entry] : band.peers) {
    entry.position.reset();
    entry.retired_sessions.clear();
  }
  band.settings = std::move(next);
  ++band.link_generation;
  band.listening.reset();
  band.error.clear();
  band.auto_follow_candidate.reset();
  shared.changed.exchange(true);
  return true;
}

}  // namespace

bool auto_follow_step(PeerShared& shared, BandState& band, Clock::time_point now) {
  if (!band.settings.auto_follow) return false;
  const auto ids = recent_publishers(band, now);
  if (ids.size() != 1) {
    band.auto_follow_candidate.reset();
    if (!ids.empty()) band.error = std::string(messages::several_publishers);
    return false;
  }
  const std::string& id = ids.front();
  // A different id starts the wait anew, so the two seconds always belong to a single device.
  if (!band.auto_follow_candidate || band.auto_follow_candidate->first != id) {
    band.auto_follow_candidate = {id, now};
    return false;
  }
  if (whole_seconds(now - band.auto_follow_candidate->second) < 2) return false;
  return adopt(shared, band, id, now);
}

}  // namespace peer
