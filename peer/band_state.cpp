/*
 * Keeps work of an ended link away from the band state: set_sleeping moves link_generation on, and
 * lock_band_state refuses a step that still carries the older number.
 */
#include "peer/band_state.hpp"

#include "network/activity.hpp"

namespace peer {

core::Result<BandAccess> lock_band_state(PeerShared& shared, std::uint64_t generation) {
  CORE_TRY(BandAccess band, lock_state(shared.band));
  // Tested while the lock is held, so the generation cannot move on before the caller releases the
  // access. A step of link 4 is refused once the count is 5.
  if (shared.sleeping.load() || network::is_suspended() || !band->settings.enabled ||
      band->link_generation != generation || shared.stop.load())
    return core::fail(std::string(messages::link_changed));
  return band;
}

void set_sleeping(PeerShared& shared, bool asleep) {
  shared.sleeping.store(asleep);
  if (auto band = lock_state(shared.band)) {
    // Counts up on waking as well as on falling asleep, so a session from before the sleep stays
    // refused afterwards.
    ++(*band)->link_generation;
    (*band)->listening.reset();
    (*band)->peers.clear();
  }
  if (!asleep) shared.changed.store(true);
}

core::Result<void> stop_output(PeerShared& shared) {
  std::shared_ptr<const OutputStopHook> hook;
  {
    CORE_TRY(auto held, lock_state(shared.output_stop_hook));
    // The copied pointer keeps the callback alive during the call, even if set_hook replaces it
    // meanwhile.
    hook = *held;
  }
  if (!hook) return core::fail(std::string(messages::output_not_ready));
  return (*hook)();
}

bool output_stop_hook_installed(PeerShared& shared) {
  auto held = shared.output_stop_hook.lock();
  return held.poisoned() || *held != nullptr;
}

}  // namespace peer
