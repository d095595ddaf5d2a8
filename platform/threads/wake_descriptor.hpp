#pragma once
// A wake-up that a thread which sleeps between rounds of work can poll
// beside one of its sockets: `wake` makes the descriptor readable until the
// waiter's next `wait` takes it, so a wake that comes while the waiter works
// ends its next wait at once instead of being lost.
//
// Thread rule: any thread may wake it; one thread waits on it.

#include <chrono>

namespace platform {

class WakeDescriptor {
 public:
  // Without a descriptor from the system, `wait` sleeps its whole limit.
  WakeDescriptor();
  WakeDescriptor(const WakeDescriptor&) = delete;
  WakeDescriptor& operator=(const WakeDescriptor&) = delete;
  ~WakeDescriptor();

  void wake();

  enum class Woken { limit, wake, readable };
  // Waits until `fd` is readable (a negative `fd` is not watched), a wake
  // comes or `limit` is over, and takes any wake that came. A wake wins
  // over a readable `fd` when both are there.
  [[nodiscard]] Woken wait(int fd, std::chrono::milliseconds limit);

 private:
  int fd_;
};

}  // namespace platform
