/*
 * Keeps the web store tidy from a background thread. The thread calls the cycle about once a
 * second and hands each returned due time to the next call. A cycle that is due prunes first, then
 * purges only after a check, a fetch of the service access and a second check that sets the mark.
 * The lock is taken briefly for each check and is not held across the purge.
 */
#include "mirl/web/maintenance.hpp"

#include "mirl/web/store_changes.hpp"

namespace mirl::web {
namespace {

constexpr std::uint64_t busiest_for_purge = 2;
constexpr auto purge_interval = std::chrono::seconds(60);

bool purge_wanted(WebAssistantState& state) {
  auto shared = state.shared.lock();
  return !shared.poisoned() && !shared->store.deleted.empty() && shared->running <= busiest_for_purge &&
         !shared->purging;
}

// Sets the purge mark unless the turns took the room meanwhile.
bool begin_purge(WebAssistantState& state) {
  auto shared = state.shared.lock();
  if (shared.poisoned() || shared->running > busiest_for_purge) return false;
  shared->purging = true;
  return true;
}

}  // namespace

std::chrono::steady_clock::time_point maintenance_cycle(WebAssistantState& state,
                                                        std::chrono::steady_clock::time_point next_due) {
  if (state.clock.monotonic() < next_due || state.paused.load()) return next_due;
  prune_expired_records(state);
  // Returning `next_due` unchanged lets the next cycle try again, while the returns with
  // `purge_interval` hold it back for a minute.
  if (!purge_wanted(state)) return next_due;
  const auto access = state.access();
  if (!access) return state.clock.monotonic() + purge_interval;
  if (!begin_purge(state)) return next_due;
  purge_deleted_conversations(state, access->base_address, access->token);
  {
    auto shared = state.shared.lock();
    if (!shared.poisoned()) shared->purging = false;
  }
  return state.clock.monotonic() + purge_interval;
}

void run_store_maintenance(std::weak_ptr<WebAssistantState> weak) {
  auto next_due = std::chrono::steady_clock::time_point{};
  std::shared_ptr<platform::StopDescriptor> released;
  if (const auto state = weak.lock()) {
    next_due = state->clock.monotonic();
    // The thread keeps its own share of the descriptor, so it can wait on it without holding the
    // state.
    released = state->released;
  }
  while (released && !released->wait(std::chrono::seconds(1))) {
    // The strong reference lives for one cycle, so the waits in between do not keep the state
    // alive.
    const auto state = weak.lock();
    if (!state) return;
    next_due = maintenance_cycle(*state, next_due);
  }
}

bool start_store_maintenance(const std::shared_ptr<WebAssistantState>& state) {
  auto thread =
      platform::OwnedThread::start("mirl-upkeep", [weak = std::weak_ptr(state)] { run_store_maintenance(weak); });
  if (!thread) return false;
  state->maintenance.emplace(std::move(*thread));
  return true;
}

}  // namespace mirl::web
