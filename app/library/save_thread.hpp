#pragma once
// The file step of a library save on a thread of its own, so that the
// library thread builds its reply while the file is written and flushed.
// Each save starts a thread: one kept waiting between saves, once woken,
// tends to take the library thread's processor for the write and so stops
// the two from running side by side.

#include <functional>
#include <future>

#include "core/library/save.hpp"
#include "platform/threads/task_pool.hpp"

namespace app {

class SaveThread final : public core::library::SaveRunner {
 public:
  void start(std::function<core::Result<void>()> step) override {
    pending_ = std::async(std::launch::async, std::move(step));
  }
  // A thread that could not start has no answer either: the future throws,
  // as it passes on what the step threw.
  [[nodiscard]] core::Result<void> wait() override {
    return platform::run_task([&] { return pending_.get(); });
  }

 private:
  std::future<core::Result<void>> pending_;
};

}  // namespace app
