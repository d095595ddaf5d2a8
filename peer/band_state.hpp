#pragma once
// The peer service's shared record `PeerShared` and its changeable part
// `BandState`, behind the band-state lock, and the two ways to take a lock
// of the service.
//
// Lock order everywhere: the action lock, then the band-state lock, then
// the library lock. `stop`, `sleeping` and `changed` are atomics; the fixed
// fields never change after the start.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"
#include "peer/config/settings.hpp"
#include "peer/library_binding.hpp"
#include "peer/messages.hpp"
#include "platform/threads/guarded.hpp"

namespace peer {

using Clock = std::chrono::steady_clock;

// One device of the peer table.
struct PeerEntry {
  std::string id;
  std::string name;
  std::string error;  // empty when there is none
  bool publish = false;
  bool cue_capable = false;
  Clock::time_point last_heard{};
  Seed address;  // its session listener
};

struct BandState {
  Config settings;
  std::string error;
  std::optional<std::pair<std::string, Clock::time_point>> auto_follow_candidate;
  std::uint64_t link_generation = 0;  // only grows
  std::map<std::string, PeerEntry> peers;
  std::optional<std::uint16_t> listening;
  bool settings_damaged = false;
  bool follow_pending = false;
};

struct PeerShared {
  PeerShared(std::string settings_path, std::shared_ptr<LibraryBinding> library, core::text::PlatformInputs& inputs,
             BandState state)
      : settings_path(std::move(settings_path)), library(std::move(library)), inputs(inputs), band(std::move(state)) {}

  const std::string settings_path;  // peer.json
  const std::shared_ptr<LibraryBinding> library;
  core::text::PlatformInputs& inputs;  // outlives the service
  platform::Guarded<BandState> band;
  platform::Guarded<> action_lock;
  std::atomic<bool> stop{false};
  std::atomic<bool> sleeping{false};
  std::atomic<bool> changed{false};
};

using BandAccess = platform::Guarded<BandState>::Access;

// The held lock, or "Herstart de bandapp" (the lock released again) when an
// earlier holder failed.
template <class T>
[[nodiscard]] core::Result<typename platform::Guarded<T>::Access> lock_state(platform::Guarded<T>& guarded) {
  auto access = guarded.lock();
  if (access.poisoned()) return core::fail(std::string(messages::restart));
  return access;
}

// The band-state lock for a session step of link `generation`: refused with
// "Netwerkkoppeling is gewijzigd" while the service sleeps, is switched off,
// has moved to a newer link or stops.
[[nodiscard]] core::Result<BandAccess> lock_band_state(PeerShared& shared, std::uint64_t generation);

}  // namespace peer
