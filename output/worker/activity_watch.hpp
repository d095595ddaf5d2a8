#pragma once
// Whether the whole app sleeps, as the process-wide activity record says
// (the app installs `network::is_suspended`, which this layer may not
// call). The record is made after the output service, so the watch answers
// "awake" until the app installs its question.
//
// Thread rule: the app installs from its set-up thread; the worker asks.

#include <functional>
#include <mutex>

namespace output {

class ActivityWatch {
 public:
  using IsSuspended = std::function<bool()>;

  // `is_suspended` must not wait for the output lock.
  void install(IsSuspended is_suspended) {
    std::lock_guard lock(mutex_);
    is_suspended_ = std::move(is_suspended);
  }

  [[nodiscard]] bool app_sleeps() {
    IsSuspended ask;
    {
      std::lock_guard lock(mutex_);
      ask = is_suspended_;
    }
    return ask && ask();
  }

 private:
  std::mutex mutex_;
  IsSuspended is_suspended_;
};

}  // namespace output
