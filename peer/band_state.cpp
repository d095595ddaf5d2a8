#include "peer/band_state.hpp"

namespace peer {

core::Result<BandAccess> lock_band_state(PeerShared& shared, std::uint64_t generation) {
  CORE_TRY(BandAccess band, lock_state(shared.band));
  if (shared.sleeping.load() || !band->settings.enabled || band->link_generation != generation ||
      shared.stop.load())
    return core::fail(std::string(messages::link_changed));
  return band;
}

}  // namespace peer
