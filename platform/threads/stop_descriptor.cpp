/*
 * One `raise` serves two kinds of waiter: a flag with a condition variable for threads in `wait`,
 * and an eventfd for those in `poll`. The flag decides the answer; the descriptor only ends the
 * poll.
 */
#include "platform/threads/stop_descriptor.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

StopDescriptor::StopDescriptor() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopDescriptor::~StopDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void StopDescriptor::raise() {
  {
    // Under the lock, so that a waiter cannot miss it between its look and its wait.
    const std::lock_guard held(mutex_);
    raised_.store(true);
  }
  raised_changed_.notify_all();
  const std::uint64_t one = 1;
  // No method here reads the count back, so the descriptor stays readable for every later poll.
  if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
}

bool StopDescriptor::wait_readable(int fd, std::chrono::milliseconds limit) const {
  if (raised()) return false;
  pollfd watched[2] = {{fd, POLLIN, 0}, {fd_, POLLIN, 0}};
  const int ready = ::poll(watched, fd_ >= 0 ? 2 : 1, static_cast<int>(limit.count()));
  if (ready < 0 && errno != EINTR) return false;
  // An interrupted poll gives false as a time-out does. An error or hang-up counts as readable, so
  // that the caller's read meets it.
  return ready > 0 && !raised() && (watched[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
}

bool StopDescriptor::wait(std::chrono::milliseconds limit) const {
  std::unique_lock held(mutex_);
  const auto stopped = [this] { return raised_.load(); };
  // A timed wait with a negative limit would end at once, hence the untimed one.
  if (limit < std::chrono::milliseconds(0)) {
    raised_changed_.wait(held, stopped);
    return true;
  }
  return raised_changed_.wait_for(held, limit, stopped);
}

}  // namespace platform
