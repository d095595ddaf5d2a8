#pragma once
// A named thread that its owner stops by a flag of its own and then joins
// with a bounded wait, so that shutting down never hangs on it.
//
// Thread rule: `start`, `join_for`, `ended` and the destructor belong to the
// owner's thread; the body runs on the new thread. An owner released on the
// thread itself (its last reference dropped by the body) lets it go instead
// of joining it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace platform {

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

  // Waits up to `limit` for the body to return and joins it: true. A body
  // still running then is left to end by itself (false): whatever it uses
  // must be shared with it, never borrowed from the owner.
  bool join_for(std::chrono::milliseconds limit);

  // True once the body has returned (the thread may still be joined).
  [[nodiscard]] bool ended() const;

  static constexpr std::chrono::milliseconds default_join_wait{500};

 private:
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  OwnedThread(std::thread thread, std::shared_ptr<Done> done) : thread_(std::move(thread)), done_(std::move(done)) {}

  std::thread thread_;
  std::shared_ptr<Done> done_;
};

}  // namespace platform
