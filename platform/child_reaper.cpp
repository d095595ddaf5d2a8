/*
 * Collects ended child processes on one background thread, which sleeps in `poll` until something
 * happens. `reap` opens a process descriptor for the child, queues both under the mutex and writes
 * to an eventfd to wake the thread. The thread moves the queue into its own list, which needs no
 * lock, and calls `waitpid` for a child once its descriptor turns readable.
 */
#include "platform/child_reaper.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/threads/owned_thread.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace platform {
namespace {

constexpr std::string_view thread_name = "divadi-reap";

struct Child {
  pid_t pid;
  int fd;  // readable once the child has ended
};

class ChildReaper {
 public:
  ChildReaper() : added_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;
  ~ChildReaper() {
    stop_.raise();
    if (thread_) thread_->join_for(OwnedThread::default_join_wait);
    if (added_fd_ >= 0) ::close(added_fd_);
  }

  void reap(pid_t child) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (added_fd_ < 0 || !stop_.valid() || !started()) {
      ::close(fd);
      return;
    }
    added_.push_back(Child{child, fd});
    const std::uint64_t one = 1;
    (void)!::write(added_fd_, &one, sizeof one);
  }

 private:
  // Called with `mutex_` held, so two callers cannot both start a thread. A failed start leaves
  // `thread_` empty and the next child tries again.
  bool started() {
    if (!thread_) {
      auto thread = OwnedThread::start(thread_name, [this] { run(); });
      if (thread) thread_.emplace(std::move(*thread));
    }
    return thread_.has_value();
  }

  // The reaper lives until the program's exit, so the thread may use it.
  void run() {
    std::vector<Child> children;
    while (!stop_.raised()) {
      // The order is fixed: index 0 is the stop, 1 the wake-up, and child `i` sits at `2 + i`.
      std::vector<pollfd> watched{{stop_.fd(), POLLIN, 0}, {added_fd_, POLLIN, 0}};
      for (const Child& child : children) watched.push_back({child.fd, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) <= 0) continue;
      std::vector<Child> running;
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (watched[2 + i].revents == 0) running.push_back(children[i]);
        else end(children[i]);
      }
      children.swap(running);
      // Comes after the loop above, because `watched` matches the list as it was before new
      // children joined it.
      if (watched[1].revents != 0) take_added(children);
    }
    for (const Child& child : children) ::close(child.fd);
  }

  static void end(const Child& child) {
    // The descriptor was readable, so the child has ended and this does not wait long; only an
    // interrupting signal repeats it.
    while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(child.fd);
  }

  // Clears the wake-up before taking the queue. The other way round, a child queued in between
  // would lose its wake-up and sit unwatched until the next one.
  void take_added(std::vector<Child>& children) {
    std::uint64_t count = 0;
    (void)!::read(added_fd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    children.insert(children.end(), added_.begin(), added_.end());
    added_.clear();
  }

  StopDescriptor stop_;
  const int added_fd_;
  std::mutex mutex_;
  std::vector<Child> added_;
  std::optional<OwnedThread> thread_;
};

}  // namespace

void reap_child(pid_t child) {
  static ChildReaper reaper;
  reaper.reap(child);
}

}  // namespace platform
