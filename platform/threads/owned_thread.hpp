#pragma once
// A named thread that its owner stops by a flag of its own and then joins
// with a bounded wait, so that shutting down never hangs on it.
//
// A thread that is still running when its wait is over is a fault that the
// program cannot recover from (whatever it uses may go at any moment): its
// name goes to the error output, the program's output is flushed, and the
// process ends at once with `stuck_thread_status`, without running static
// destructors under the live thread.
//
// Thread rule: `start`, `join_for`, `ended` and the destructor belong to the
// owner's thread; the body runs on the new thread. An owner released on the
// thread itself (its last reference dropped by the body) cannot join it:
// the thread is handed to `join_released_threads`, which the program calls
// before it ends.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// The exit status of a process ended by a thread that outlived its wait.
inline constexpr int stuck_thread_status = 70;

class OwnedThread {
 public:
  // Runs `body` on a new thread named `name` (at most 15 bytes; naming may
  // fail without harm). None when the system has no thread to give.
  [[nodiscard]] static std::optional<OwnedThread> start(std::string_view name, std::function<void()> body);

  OwnedThread(OwnedThread&&) noexcept = default;
  OwnedThread& operator=(OwnedThread&&) = delete;
  OwnedThread(const OwnedThread&) = delete;
  // Joins with the wait of `join_for(default_join_wait)` when still owned.
  ~OwnedThread();

  // Waits up to `limit` for the body to return and joins it; a body still
  // running then ends the process (see above).
  void join_for(std::chrono::milliseconds limit);

  // True once the body has returned (the thread may still be joined).
  [[nodiscard]] bool ended() const;

  static constexpr std::chrono::milliseconds default_join_wait{500};

 private:
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::string name;
  };
  OwnedThread(std::thread thread, std::shared_ptr<Done> done) : thread_(std::move(thread)), done_(std::move(done)) {}
  friend void keep_released_thread(OwnedThread thread);

  std::thread thread_;
  std::shared_ptr<Done> done_;
};

// Joins every one of `threads` within `limit` in all, each as
// `OwnedThread::join_for` does, and empties the list.
void join_all_for(std::list<OwnedThread>& threads, std::chrono::milliseconds limit);

// Joins, each within `OwnedThread::default_join_wait`, the threads whose
// owners were released on the threads themselves. Called on the main thread
// once every service has stopped.
void join_released_threads();

}  // namespace platform
