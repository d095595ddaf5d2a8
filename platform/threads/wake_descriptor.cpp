/*
 * Turns wakes from other threads into a readable eventfd, which `wait` polls beside the caller's
 * descriptor and then empties. Wakes add up in its counter: three that come before a wait end that
 * one wait, not three.
 */
#include "platform/threads/wake_descriptor.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace platform {

WakeDescriptor::WakeDescriptor() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeDescriptor::~WakeDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeDescriptor::wake() {
  const std::uint64_t one = 1;
  if (fd_ >= 0) (void)!::write(fd_, &one, sizeof one);
}

WakeDescriptor::Woken WakeDescriptor::wait(int fd, std::chrono::milliseconds limit) {
  if (fd_ < 0) {
    std::this_thread::sleep_for(limit);
    return Woken::limit;
  }
  pollfd watched[2] = {{fd_, POLLIN, 0}, {fd, POLLIN, 0}};
  const int ready = ::poll(watched, fd >= 0 ? 2 : 1, static_cast<int>(limit.count()));
  if (ready <= 0) return Woken::limit;  // an interrupted wait counts as a short one
  if ((watched[0].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    (void)!::read(fd_, &count, sizeof count);  // an eventfd's read empties it
    return Woken::wake;
  }
  // Reached for an error or hang-up on `fd` too, as poll reports those unasked.
  return Woken::readable;
}

}  // namespace platform
