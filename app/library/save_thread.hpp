#pragma once
// One side of a library save on a thread of its own, while the library
// thread does the other; the same for a part of an action's own work (an
// import's songs read while its export converts). Each step starts a
// thread: one kept waiting between steps, once woken, tends to take the
// library thread's processor and so stops the two from running side by
// side. A new thread can take a millisecond or two to start, so an item
// change keeps its file step, longer than its reply, on the library thread,
// which is running already; an import keeps its reply there, which reads
// the records just committed while they are still in that processor's
// caches.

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
