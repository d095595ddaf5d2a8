/*
 * Starts the bridge's threads, counts those still running in one process-wide record, and lets
 * them rest between passes. `start` raises the count and the thread itself lowers it once its body
 * returns, so the count also covers a thread that outlived `join`.
 */
#include "browser-bridge/server/bridge_threads.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace browser_bridge::server {

namespace {

struct LiveThreads {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;

  void change(int by) {
    {
      // The lock ends before the notify, so a woken waiter need not wait for it again.
      const std::lock_guard held(mutex);
      count += by;
    }
    ended.notify_all();
  }
};

// Never destroyed: a thread left running past its join may still end after
// the program's static objects are gone.
LiveThreads& live_threads() {
  static auto* const threads = new LiveThreads;
  return *threads;
}

}  // namespace

void BridgeThreads::start(std::string_view name, std::weak_ptr<BridgeShared> bridge, BridgeThreadBody body) {
  // Counted before the thread exists: a waiter cannot see zero while it is starting, and a body
  // that returns at once cannot take the count below zero.
  live_threads().change(1);
  const bool started = group_.start(name, [bridge = std::move(bridge), body = std::move(body)]() mutable {
    body(std::move(bridge));
    live_threads().change(-1);
  });
  if (!started) std::abort();
}

void BridgeThreads::join() { group_.join_for(bridge_pass_limit); }

void rest_between_passes(const std::weak_ptr<BridgeShared>& bridge, std::chrono::milliseconds pause) {
  std::shared_ptr<platform::StopDescriptor> closing;
  // `shared` lives only for this statement. The rest holds just the stop descriptor, so a resting
  // thread does not keep the record alive.
  if (const auto shared = bridge.lock()) closing = shared->closing;
  if (closing) (void)closing->wait(pause);
}

int live_bridge_threads() {
  auto& threads = live_threads();
  const std::lock_guard held(threads.mutex);
  return threads.count;
}

bool wait_for_bridge_threads(std::chrono::milliseconds limit) {
  auto& threads = live_threads();
  std::unique_lock held(threads.mutex);
  return threads.ended.wait_for(held, limit, [&] { return threads.count == 0; });
}

}  // namespace browser_bridge::server
