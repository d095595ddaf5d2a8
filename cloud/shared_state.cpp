/*
 * Applies changes to the link state that several threads share: new settings, swapped callbacks, a
 * hold, a request for a round. The record changes under its own lock, and new settings or a hold
 * also raise its generation, so work that noted the earlier number is refused by
 * `lock_if_unchanged`. Callbacks are copied out of their slots as shared pointers, so a replaced
 * one lives on until its last user lets go.
 */
#include "cloud/shared_state.hpp"

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "cloud/settings_file.hpp"
#include "network/activity.hpp"
#include "network/gateway/slot.hpp"
#include "network/gateway/status.hpp"

namespace cloud {
namespace {

using core::fail;

core::Result<void> restart() { return fail(std::string(messages::restart)); }

template <class Callback>
core::Result<void> install(platform::Guarded<std::shared_ptr<const Callback>>& slot, Callback callback) {
  std::shared_ptr<const Callback> replaced;
  {
    auto held = slot.lock();
    if (held.poisoned()) return restart();
    replaced = std::exchange(*held, std::make_shared<const Callback>(std::move(callback)));
  }
  return core::ok();  // the old callback goes here, outside the slot's lock
}

}  // namespace

Surroundings system_surroundings() {
  return Surroundings{
      [] { return network::is_suspended(); },
      [] { return network::gateway::online_paused(); },
      []() -> std::optional<core::json::Value> {
        const auto gateway = network::gateway::gateway_in_slot();
        if (gateway == nullptr) return std::nullopt;
        return network::gateway::status_snapshot(*gateway);
      },
      [] { return std::chrono::steady_clock::now(); },
      []() -> std::optional<std::uint64_t> {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        // Cast to unsigned, a negative count would become a huge number of seconds.
        if (since.count() < 0) return std::nullopt;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
      },
  };
}

void SharedState::raise_wake() {
  {
    // The count changes under the mutex, so a waiter that checks it under the same mutex cannot
    // miss the signal between its check and its wait.
    std::lock_guard<std::mutex> guard(wake_mutex);
    wake.fetch_add(1);
  }
  wake_signal.notify_one();
}

core::Result<void> store_settings(SharedState& shared, LockedRecord& locked, const Config& next) {
  // A failure returns here with the record untouched, so memory and file keep agreeing.
  CORE_CHECK(replace_settings_file(shared.settings_path, next, locked->settings_damaged));
  Record& record = *locked;
  record.origin = next.origin;
  record.token = next.token;
  record.enabled = next.enabled;
  record.settings_damaged = false;
  ++record.generation;
  record.requested = true;
  record.automatic = false;
  // Hashes noted under the former settings must not make the next round skip a snapshot.
  record.imported.clear();
  record.unusable.clear();
  record.error.clear();
  record.warning.clear();
  record.name.clear();
  record.last_success.reset();
  shared.raise_wake();
  return core::ok();
}

core::Result<void> set_band_link_handler(SharedState& shared, BandLinkHandler handler) {
  CORE_CHECK(install(shared.band_link_handler, std::move(handler)));
  request_sync(shared);
  return core::ok();
}

core::Result<void> set_library_notifier(SharedState& shared, LibraryNotifier notifier) {
  return install(shared.library_notifier, std::move(notifier));
}

core::Result<void> notify_library_changed(SharedState& shared) {
  std::shared_ptr<const LibraryNotifier> notifier;
  {
    auto held = shared.library_notifier.lock();
    if (held.poisoned()) return restart();
    notifier = *held;
  }
  // The slot may hold no pointer, or a pointer to an empty function, which would throw when
  // called.
  if (notifier != nullptr && *notifier) (*notifier)();
  return core::ok();
}

core::Result<std::shared_ptr<const BandLinkHandler>> band_link_handler(SharedState& shared) {
  auto held = shared.band_link_handler.lock();
  if (held.poisoned()) return fail(std::string(messages::restart));
  return std::shared_ptr<const BandLinkHandler>(*held);
}

void set_hold(SharedState& shared, bool held) {
  // Set before the generation moves and even if the record is poisoned. Holding and releasing
  // takes generation 0 to 2, so work begun before the hold stays refused after it.
  shared.held.store(held);
  {
    auto locked = shared.state.lock();
    if (!locked.poisoned()) {
      ++locked->generation;
      if (!held) {
        locked->requested = true;
        locked->automatic = false;
      }
    }
  }
  shared.raise_wake();
}

void request_sync(SharedState& shared) {
  auto locked = shared.state.lock();
  if (locked.poisoned() || !locked->enabled) return;
  locked->requested = true;
  locked->automatic = false;
  shared.raise_wake();
}

std::optional<std::string> access_token(SharedState& shared) {
  auto locked = shared.state.lock();
  if (locked.poisoned()) return std::nullopt;
  // An absent origin compares unequal to the service's, so a record without one gives no token.
  if (!locked->enabled || locked->origin != service_origin || !locked->token) return std::nullopt;
  return locked->token;
}

core::Result<LockedRecord> lock_if_unchanged(SharedState& shared, std::uint64_t generation) {
  auto locked = shared.state.lock();
  if (locked.poisoned()) return fail(std::string(messages::restart));
  // The generation and the switch cannot change while the caller keeps the returned access, so
  // checks and writes made under it belong together.
  if (shared.stopping.load() || shared.held.load() || !locked->enabled || locked->generation != generation)
    return fail(std::string(messages::link_changed));
  return locked;
}

}  // namespace cloud
