#pragma once
// A stop flag that a thread waiting on its sockets can poll beside them: the
// descriptor becomes readable once `raise` is called and stays so, so a
// `poll()` wakes at once instead of at its next time-out. A thread with no
// socket to watch waits on it with `wait`, which `raise` wakes as well.
//
// Thread rule: any thread may raise and read it; it is shared by owner and
// thread (a `shared_ptr`), and closed when the last of them lets it go.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class StopDescriptor {
 public:
  // Invalid (`valid()` false) when the system has no descriptor to give.
  StopDescriptor();
  StopDescriptor(const StopDescriptor&) = delete;
  StopDescriptor& operator=(const StopDescriptor&) = delete;
  ~StopDescriptor();

  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  void raise();
  [[nodiscard]] bool raised() const { return raised_.load(); }

  // Waits until `fd` is readable (true), or the stop is raised or `limit`
  // is over (false); `no_limit` waits for one of the two only.
  [[nodiscard]] bool wait_readable(int fd, std::chrono::milliseconds limit) const;
  static constexpr std::chrono::milliseconds no_limit{-1};

  // Waits until the stop is raised (true) or `limit` is over (false);
  // `no_limit` waits for the stop only. Needs no descriptor.
  [[nodiscard]] bool wait(std::chrono::milliseconds limit) const;

  // For a `poll()` of more descriptors than one.
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
  std::atomic<bool> raised_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable raised_changed_;
};

}  // namespace platform
