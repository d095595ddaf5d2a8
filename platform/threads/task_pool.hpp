#pragma once
// The blocking pool on which commands run their work.
//
// A fixed set of threads takes tasks in the order they were posted. A task
// wakes the thread that went idle last: a lone stream of tasks keeps going
// to one thread, whose processor has not been idle for long and still holds
// its caches, rather than round the set to the thread idle longest, whose
// processor a virtual machine may have put to sleep. The pool owns its
// threads: `stop()` (or the destructor) lets the queued tasks run,
// then joins every thread. A task that throws is a failed task, not a dead
// thread: `run_task` turns the exception into the runtime's failure text.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/call.hpp"

namespace platform {

class TaskPool {
 public:
  using Task = std::function<void()>;

  // Starts `threads` threads named `name` (at most 15 bytes).
  TaskPool(std::size_t threads, std::string_view name);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  // Queues a task; false once the pool is stopping, and the task is dropped
  // unrun. Any thread may post.
  [[nodiscard]] bool post(Task task);

  // Runs what is queued, refuses new tasks and joins the threads. Must not be
  // called from one of the pool's own threads.
  void stop();

 private:
  // One thread's own wake-up, so that a post can choose whom it wakes.
  struct Sleeper {
    std::condition_variable wake;
    bool woken = false;
  };

  void work(Sleeper& self);

  std::mutex mutex_;
  std::deque<Task> queue_;
  std::vector<Sleeper*> idle_;  // waiting threads, the last to go idle at the back
  bool stopping_ = false;
  std::vector<std::unique_ptr<Sleeper>> sleepers_;
  std::vector<std::thread> threads_;
};

// The failure text of a task that ended with `error` (none: not a
// standard exception).
[[nodiscard]] core::Failure aborted_task(const std::exception* error);

// Runs the body of a task that answers a `core::Result`. An exception
// escaping it ends only that call, with a failure text that names what went
// wrong.
template <class Body>
[[nodiscard]] auto run_task(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    return core::unexpected(aborted_task(&e));
  } catch (...) {
    return core::unexpected(aborted_task(nullptr));
  }
}

}  // namespace platform
