#pragma once
// The web store's upkeep while the browser bridge runs: every second the
// expired records are pruned; when tombstones wait, at most two turns run
// and no purge runs, a purge pass deletes up to two of them at the service,
// at most once a minute (also a minute after the service access could not
// be had). The pass holds the purge mark, which takes one of the device's
// three assistant slots. Paused: cycles are skipped.
//
// `start_store_maintenance` starts the thread, which the state owns: it
// holds the state only weakly, rests on the state's `released` stop, and
// ends at once when the last owner releases the state, which joins it.

#include <chrono>
#include <memory>

#include "mirl/web/state.hpp"

namespace mirl::web {

// One cycle at the time `now` with the purge due at `next_due`; answers the
// next due time.
[[nodiscard]] std::chrono::steady_clock::time_point maintenance_cycle(WebAssistantState& state,
                                                                      std::chrono::steady_clock::time_point next_due);

void run_store_maintenance(std::weak_ptr<WebAssistantState> state);

// False when the system has no thread to give.
[[nodiscard]] bool start_store_maintenance(const std::shared_ptr<WebAssistantState>& state);

}  // namespace mirl::web
