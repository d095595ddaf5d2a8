#pragma once
// The peer service's shared record `PeerShared` and its changeable part
// `BandState`, behind the band-state lock, and the two ways to take a lock
// of the service.
//
// Lock order everywhere: the action lock, then the band-state lock, then
// the library lock. `stop`, `sleeping` and `changed` are atomics (raising
// `stop` or `changed` wakes the service thread); the fixed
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

#include <functional>

#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "core/sync/store.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/view/library_access.hpp"
#include "network/sample_choice/choice.hpp"
#include "peer/config/settings.hpp"
#include "peer/member_profiles/records.hpp"
#include "peer/base/messages.hpp"
#include "peer/base/soundcheck_records.hpp"
#include "peer/base/diagnostics_store.hpp"
#include "peer/base/waking_flag.hpp"
#include "peer/base/out_text.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/wake_descriptor.hpp"

namespace peer {

using Clock = std::chrono::steady_clock;

// One device of the peer table.
struct PeerEntry {
  std::string id;
  std::string name;
  std::string error;  // empty when there is none
  bool publish = false;
  bool cue_capable = false;
  std::optional<core::show::StampedPosition> position;  // the last one accepted
  Clock::time_point last_heard{};
  std::map<std::string, Clock::time_point> retired_sessions;  // session id to when it was replaced
  SocketAddress address;                                      // its session listener
  std::optional<soundcheck::RemoteFrame> soundcheck_report;
  std::optional<Clock::time_point> soundcheck_at;
};

// Where LAN discovery listens for beacons and where it sends its own.
struct DiscoverySettings {
  SocketAddress bind;
  SocketAddress broadcast;
};

struct BandState {
  Config settings;
  std::string error;  // the current problem or notice; empty when there is none
  network::sample_choice::SampleChoiceStore sample_source;
  member_profiles::ProfileJournal profile_journal;
  support::DiagnosisStore diagnostics;
  std::optional<std::pair<std::string, Clock::time_point>> auto_follow_candidate;
  std::optional<soundcheck::OwnState> soundcheck;
  std::uint64_t link_generation = 0;  // only grows
  std::map<std::string, PeerEntry> peers;
  std::optional<std::uint16_t> listening;
  bool settings_damaged = false;
  bool follow_pending = false;
};

// The wire text of the last package a session wrote, with the stamp of the
// store it quotes (which it keeps alive, and so unique): after a change
// each session sends the same store, which is then written once.
struct WrittenPackage {
  core::sync::Store::Stamp stamp;
  std::optional<OutText> text;
};

// A hook slot: at most one callback, which a caller takes under the slot's
// lock and calls after releasing it.
template <class Callback>
using HookSlot = platform::Guarded<std::shared_ptr<const Callback>>;
using CloudWakeHook = std::function<void()>;
using OutputStopHook = std::function<core::Result<void>()>;

struct PeerShared {
  PeerShared(std::string settings_path, std::shared_ptr<core::view::SharedLibrary> library,
             core::text::PlatformInputs& inputs, BandState state, SocketAddress listen_address = {},
             std::optional<DiscoverySettings> discovery = {}, bool legacy_link = false)
      : settings_path(std::move(settings_path)),
        library(std::move(library)),
        inputs(inputs),
        band(std::move(state)),
        discovery(discovery),
        listen_address(listen_address),
        legacy_link(legacy_link) {}

  const std::string settings_path;  // peer.json
  const std::shared_ptr<core::view::SharedLibrary> library;
  core::text::PlatformInputs& inputs;  // outlives the service
  platform::Guarded<BandState> band;
  HookSlot<CloudWakeHook> cloud_wake_hook;
  HookSlot<OutputStopHook> output_stop_hook;
  const std::optional<DiscoverySettings> discovery;  // none: no LAN discovery
  const SocketAddress listen_address;                // of the session listener
  platform::Guarded<> action_lock;
  // Two sessions with one peer (each side dials the other) bring the same
  // package: taken in one after the other, the second reading finds every
  // item already held and makes none of it again.
  platform::Guarded<> package_lock;
  platform::Guarded<WrittenPackage> written_package;
  // At the start: a band key in a regular peer.json, no cue protocol or
  // owner yet, and no binding in the library.
  const bool legacy_link;
  // Ends the service thread's wait between passes: `stop` and `changed` wake it.
  platform::WakeDescriptor pass_wake;
  WakingFlag stop{pass_wake};
  std::atomic<bool> sleeping{false};
  WakingFlag changed{pass_wake};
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
// "Netwerkkoppeling is gewijzigd" while the service or the app sleeps, the
// service is switched off, has moved to a newer link or stops.
[[nodiscard]] core::Result<BandAccess> lock_band_state(PeerShared& shared, std::uint64_t generation);

// Installs the callback of a hook slot in place of the one before; "Herstart
// de bandapp" (and the callback let go) when the slot's lock is poisoned.
template <class Callback>
[[nodiscard]] core::Result<void> set_hook(HookSlot<Callback>& slot, Callback callback) {
  auto next = std::make_shared<const Callback>(std::move(callback));
  CORE_TRY(auto held, lock_state(slot));
  *held = std::move(next);
  return core::ok();
}

// Mirrors the app's sleep: sets `sleeping`, then, unless the band-state lock
// is poisoned, starts a new band link without a listener or peers. Waking
// also raises `changed`.
void set_sleeping(PeerShared& shared, bool asleep);

// Switches the output off through its installed hook: the output's own
// answer, "MIDI-uitvoer is nog niet gereed" without a hook, "Herstart de
// bandapp" when the slot's lock is poisoned.
[[nodiscard]] core::Result<void> stop_output(PeerShared& shared);
// True when the output has installed its hook, or the slot's lock is
// poisoned (stop_output then tells why).
[[nodiscard]] bool output_stop_hook_installed(PeerShared& shared);

}  // namespace peer
