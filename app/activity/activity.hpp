#pragma once
// The activity gate: the app falls asleep after six hours without use, and
// commands that began before a sleep or a wake-up are refused.
//
// A command reads `epoch()` when it starts and, before it touches anything,
// calls `check_activity_epoch` with that value; the permit it gets holds the
// command lock until the command has answered. Falling asleep (`tick`) and
// waking (`touch_activity`) raise the epoch and set the paused mark first,
// then wait for the command lock, so a running command finishes before
// `on_change` pauses or resumes the services, and a command that arrives
// meanwhile is refused.
//
// Locks: the state lock before the command lock, never the other way round;
// whoever holds a permit must not call `tick`, `touch_activity` or
// `is_suspended`. `on_change` runs under both locks and must not call back
// into this record.
//
// Failures: an exception out of `on_change` leaves both locks poisoned (see
// Guarded): every later epoch check answers "Open de app opnieuw" and the
// app counts as asleep from then on. So does a command that fails by an
// exception while it holds its permit.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <variant>

#include "app/activity/clock.hpp"
#include "core/result.hpp"
#include "platform/threads/guarded.hpp"

namespace app {

inline constexpr std::chrono::seconds idle_limit{21'600};

// Held by a command from its epoch check until it has answered.
using CommandPermit = platform::Guarded<>::Access;

class AppActivity {
 public:
  // Called with true when the app falls asleep, false when it wakes.
  using OnChange = std::function<void(bool asleep)>;

  // `clock` must outlive the record. Both last-activity marks start at now.
  AppActivity(const ActivityClock& clock, OnChange on_change);
  AppActivity(const AppActivity&) = delete;
  AppActivity& operator=(const AppActivity&) = delete;

  // One pass of the ticker: falls asleep when the idle time (the larger of
  // the monotonic and the wall-clock reading) has reached `idle_limit`.
  void tick();

  // Marks use now; wakes a sleeping app. True when it woke the app.
  [[nodiscard]] bool touch_activity();

  // The permit, or "Open de app opnieuw" (poisoned) or the expiry message
  // (paused, or the epoch moved on since the command read it).
  [[nodiscard]] core::Result<CommandPermit> check_activity_epoch(std::uint64_t epoch);

  // True while the app sleeps, and for good once the state lock is poisoned.
  [[nodiscard]] bool is_suspended();

  // The sleep mark, read without a lock, for services that ask while they
  // hold locks of their own (a permit holder may ask this one): set from
  // the moment the app begins to fall asleep until it has woken.
  [[nodiscard]] bool paused() const { return paused_.load(); }

  // The command epoch, read without a lock.
  [[nodiscard]] std::uint64_t epoch() const { return epoch_.load(); }

 private:
  struct State {
    std::chrono::steady_clock::time_point last_instant;
    std::uint64_t last_unix_secs = 0;  // 0 when the wall clock read before 1970
    bool sleeping = false;
  };

  [[nodiscard]] State now_as_last_use() const;
  [[nodiscard]] std::chrono::seconds idle_time(const State& state) const;

  const ActivityClock& clock_;
  OnChange on_change_;
  platform::Guarded<State> state_;
  platform::Guarded<> command_lock_;
  std::atomic<std::uint64_t> epoch_{0};
  std::atomic<bool> paused_{false};
};

}  // namespace app
