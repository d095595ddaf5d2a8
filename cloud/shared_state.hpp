#pragma once
// `cloud::SharedState`: the online link while the program runs, shared by
// the worker thread, the cloud actions and status, the agenda fetch and the
// other subsystems that ask for the token or a sync.
//
// Lock order: `state`, then the library's lock, then (inside the band-link
// handler) the peer service's locks. The callback slots are locked on their
// own and only to take the callback; no network request runs while any of
// these is held. `wake` counts wake-ups: every change the worker must see
// adds 1 and wakes it (`raise_wake`).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cloud/config.hpp"
#include "cloud/transport.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/view/library_access.hpp"
#include "platform/threads/guarded.hpp"

namespace cloud {

using MonotonicTime = std::chrono::steady_clock::time_point;

struct Record {
  std::optional<std::uint64_t> last_success;
  std::string error;
  std::string warning;
  std::string name;
  std::optional<std::string> origin;
  std::optional<std::string> token;
  bool enabled = false;
  std::optional<MonotonicTime> last_agenda_fetch;
  std::uint64_t generation = 0;
  std::map<std::string, std::string> imported;  // device id -> snapshot hash
  std::map<std::string, std::string> unusable;
  bool settings_damaged = false;
  bool requested = true;
  bool automatic = false;
  bool busy = false;

  [[nodiscard]] Config settings() const { return Config{enabled, origin, token}; }
};

using LockedRecord = platform::Guarded<Record>::Access;
using LibraryNotifier = std::function<void()>;
// Given the online band link (or none): nothing, a band link to publish, or
// a user message. Runs with `state` held.
using BandLinkHandler = std::function<core::Result<std::optional<Pairing>>(const std::optional<Pairing>&)>;

// What the link asks of the rest of the program, so that tests can stand in.
struct Surroundings {
  std::function<bool()> asleep;         // the app sleeps
  std::function<bool()> online_paused;  // the timer starts no round
  std::function<std::optional<core::json::Value>()> gateway_status;
  std::function<MonotonicTime()> monotonic_now;
  std::function<std::optional<std::uint64_t>()> unix_now;  // whole seconds; none before 1970
};
[[nodiscard]] Surroundings system_surroundings();

struct SharedState {
  SharedState(std::string settings_path, std::shared_ptr<Transport> client, std::shared_ptr<Transport> direct_client,
              std::shared_ptr<core::view::SharedLibrary> library, Record initial, Surroundings surroundings)
      : settings_path(std::move(settings_path)),
        client(std::move(client)),
        direct_client(std::move(direct_client)),
        library(std::move(library)),
        surroundings(std::move(surroundings)),
        state(std::move(initial)) {}

  const std::string settings_path;
  const std::shared_ptr<Transport> client;
  const std::shared_ptr<Transport> direct_client;
  const std::shared_ptr<core::view::SharedLibrary> library;
  const Surroundings surroundings;
  platform::Guarded<Record> state;
  platform::Guarded<std::shared_ptr<const LibraryNotifier>> library_notifier;
  platform::Guarded<std::shared_ptr<const BandLinkHandler>> band_link_handler;
  std::atomic<std::uint32_t> wake{0};
  std::mutex wake_mutex;
  std::condition_variable wake_signal;
  std::atomic<bool> stopping{false};
  std::atomic<bool> held{false};
  std::atomic<bool> round_automatic{false};
  // The worker thread's alone: the memory of the last snapshot downloaded,
  // which the next one is read into.
  std::string snapshot_room;

  // Adds 1 to `wake` and wakes the worker.
  void raise_wake();
  // The client of the running round (or of an on-demand call: `client`).
  [[nodiscard]] Transport& round_client() { return round_automatic.load() ? *direct_client : *client; }
};

// Replaces `cloud.json` with `next` (the token sealed) and, only once the
// file is replaced, the settings in `locked`; a damaged file is moved aside
// to `cloud.beschadigd-<uuid>.json` first and put back when the new file
// cannot take its place. Clears the round results, raises the generation,
// asks for a round and wakes the worker. The caller holds `state` throughout.
[[nodiscard]] core::Result<void> store_settings(SharedState& shared, LockedRecord& locked, const Config& next);

// Installs a callback, replacing an earlier one; the handler then asks for a
// round. "Herstart de bandapp" when the slot is poisoned.
[[nodiscard]] core::Result<void> set_band_link_handler(SharedState& shared, BandLinkHandler handler);
[[nodiscard]] core::Result<void> set_library_notifier(SharedState& shared, LibraryNotifier notifier);
// Calls the notifier, if any, with no cloud lock held.
[[nodiscard]] core::Result<void> notify_library_changed(SharedState& shared);
// The installed handler, or none; "Herstart de bandapp" when poisoned.
[[nodiscard]] core::Result<std::shared_ptr<const BandLinkHandler>> band_link_handler(SharedState& shared);

// Holding raises the generation, so a running round records nothing;
// releasing also asks for a round.
void set_hold(SharedState& shared, bool held);
// Asks for a round now while online sync is on; dropped otherwise.
void request_sync(SharedState& shared);
// The token while the link is on and usable; none otherwise.
[[nodiscard]] std::optional<std::string> access_token(SharedState& shared);
// The held `state` while the link is still the one of `generation`, on and
// neither held nor stopping; "Online koppeling is gewijzigd" otherwise,
// "Herstart de bandapp" when poisoned.
[[nodiscard]] core::Result<LockedRecord> lock_if_unchanged(SharedState& shared, std::uint64_t generation);

}  // namespace cloud
