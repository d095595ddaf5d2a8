#pragma once
// Ends the output worker's wait between cycles early, so that a job queued
// by an action goes out at once rather than up to one wait later, and a
// stop is seen at once. A ring between two waits is kept for the next one.
//
// Thread rule: any thread rings; only the worker waits.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace output {

class WorkerBell {
 public:
  void ring() {
    {
      std::lock_guard lock(mutex_);
      rung_ = true;
    }
    rung_changed_.notify_one();
  }

  // Returns after `limit` or at a ring, whichever comes first.
  void wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    rung_changed_.wait_for(lock, limit, [this] { return rung_; });
    rung_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable rung_changed_;
  bool rung_ = false;
};

}  // namespace output
