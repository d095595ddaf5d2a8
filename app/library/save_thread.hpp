#pragma once
// The work beside a library save (the reply the change answers) on a thread
// of its own, while the library thread writes and flushes the file. Each
// save starts a thread: one kept waiting between saves, once woken, tends to
// take the library thread's processor and so stops the two from running
// side by side. The file step stays on the library thread, which is running
// already: a new thread can take a millisecond or two to start, and only the
// work beside, shorter than the write, waits for it.

#include <exception>
#include <functional>
#include <future>

#include "core/library/save.hpp"
#include "platform/threads/task_pool.hpp"

namespace app {

class SaveThread final : public core::library::SaveRunner {
 public:
  void start(std::function<core::Result<void>()> step) override {
    try {
      pending_ = std::async(std::launch::async, std::move(step));
    } catch (...) {
      std::promise<core::Result<void>> unstarted;
      unstarted.set_exception(std::current_exception());
      pending_ = unstarted.get_future();
    }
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
