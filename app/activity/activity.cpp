/*
 * Turns clock readings into sleep and wake transitions. `tick` and `touch_activity` compare or
 * renew the last-use marks under the state lock, then change the atomics and only after that queue
 * for the command lock. `check_activity_epoch` reads those atomics with the command lock in hand,
 * so a command that had to wait for a transition sees its result.
 */
#include "app/activity/activity.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/messages.hpp"

namespace app {

AppActivity::AppActivity(const ActivityClock& clock, OnChange on_change)
    : clock_(clock), on_change_(std::move(on_change)), state_(now_as_last_use()) {}

AppActivity::State AppActivity::now_as_last_use() const {
  const auto unix_now = clock_.unix_seconds_now();
  // A negative reading becomes 0; cast as it is, -1 would turn into the largest unsigned value and
  // look like a last use far in the future.
  return {clock_.monotonic_now(), unix_now < 0 ? 0 : static_cast<std::uint64_t>(unix_now), false};
}

std::chrono::seconds AppActivity::idle_time(const State& state) const {
  using std::chrono::seconds;
  const auto monotonic = std::chrono::floor<seconds>(clock_.monotonic_now() - state.last_instant);
  const auto unix_now = clock_.unix_seconds_now();
  // A wall clock before 1970, or behind the last use, adds no idle time.
  seconds wall{0};
  if (unix_now >= 0 && static_cast<std::uint64_t>(unix_now) > state.last_unix_secs)
    wall = seconds(static_cast<std::int64_t>(static_cast<std::uint64_t>(unix_now) - state.last_unix_secs));
  // With 600 s on the steady clock and 21,700 s on the wall clock the answer is 21,700, enough for
  // `tick` to start the sleep.
  return std::max({monotonic, wall, seconds{0}});
}

void AppActivity::tick() {
  auto state = state_.lock();
  if (state.poisoned() || state->sleeping) return;
  if (idle_time(*state) < idle_limit) return;

  state->sleeping = true;
  paused_.store(true);
  epoch_.fetch_add(1);
  // Waits for a running command; services pause only after it answered.
  auto command = command_lock_.lock();
  on_change_(true);
}

bool AppActivity::touch_activity() {
  auto state = state_.lock();
  if (state.poisoned()) return false;
  const bool was_sleeping = state->sleeping;
  *state = now_as_last_use();
  if (!was_sleeping) return false;

  epoch_.fetch_add(1);
  auto command = command_lock_.lock();
  on_change_(false);
  // Cleared last, so commands stay refused when `on_change_` throws.
  paused_.store(false);
  return true;
}

core::Result<CommandPermit> AppActivity::check_activity_epoch(std::uint64_t epoch) {
  auto permit = command_lock_.lock();
  if (permit.poisoned()) return core::fail(std::string(message::reopen_app));
  if (paused_.load() || epoch_.load() != epoch) return core::fail(std::string(message::command_expired));
  return permit;
}

bool AppActivity::is_suspended() {
  auto state = state_.lock();
  return state.poisoned() || state->sleeping;
}

}  // namespace app
