#include "platform/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/data_folder.hpp"
#include "platform/messages.hpp"

namespace platform {

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

core::Result<InstanceLock> acquire_instance_lock(const std::string& folder, std::chrono::milliseconds patience) {
  return acquire_or_hand_over(folder, patience, [] { return false; });
}

core::Result<InstanceLock> acquire_or_hand_over(const std::string& folder, std::chrono::milliseconds patience,
                                                const std::function<bool()>& hand_over) {
  const auto path = file_in(folder, instance_lock_file_name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return core::fail(messages::app_start_locked);
  InstanceLock file(fd);

  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (hand_over()) return InstanceLock(-1);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return file;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return core::fail(messages::lock_unavailable);
    if (std::chrono::steady_clock::now() >= deadline) return core::fail(messages::already_starting);
    std::this_thread::sleep_for(instance_lock_retry);
  }
}

}  // namespace platform
