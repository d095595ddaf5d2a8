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
  if (const auto state = weak.lock()) next_due = state->clock.monotonic();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto state = weak.lock();
    if (!state) return;
    next_due = maintenance_cycle(*state, next_due);
  }
}

std::thread start_store_maintenance(const std::shared_ptr<WebAssistantState>& state) {
  return std::thread(run_store_maintenance, std::weak_ptr<WebAssistantState>(state));
}

}  // namespace mirl::web
