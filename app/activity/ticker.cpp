/*
 * Runs a background thread that waits a second, ticks the record and starts over, until it is
 * stopped, the record is gone or a tick throws.
 */
#include "app/activity/ticker.hpp"

#include <chrono>
#include <cstdio>

#include "platform/threads/thread_name.hpp"

namespace app {

// `thread_` is declared last, so the mutex, the condition variable and the flag exist before `run`
// uses them.
ActivityTicker::ActivityTicker(std::weak_ptr<AppActivity> activity)
    : thread_([this, activity = std::move(activity)] { run(activity); }) {}

ActivityTicker::~ActivityTicker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ActivityTicker::run(std::weak_ptr<AppActivity> activity) {
  platform::name_this_thread("divadi-activity");
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return;
    }
    // Owns the record for this pass only, with `mutex_` already released.
    const auto record = activity.lock();
    if (!record) return;
    try {
      record->tick();
    } catch (...) {
      // The record's locks are poisoned now; there is nothing left to tick.
      std::fputs("divadi: activity: the sleep/wake callback failed\n", stderr);
      return;
    }
  }
}

}  // namespace app
