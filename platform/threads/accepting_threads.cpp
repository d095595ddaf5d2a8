#include "platform/threads/accepting_threads.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "platform/net/blocking.hpp"

namespace platform {
namespace {

// Out of descriptors or memory: the next accept would fail at once as well,
// so the thread pauses instead of spinning until some are free.
bool out_of_room(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }
constexpr auto room_pause = std::chrono::milliseconds(10);

}  // namespace

AcceptingThreads::~AcceptingThreads() { stop(OwnedThread::default_join_wait); }

bool AcceptingThreads::start() {
  const std::lock_guard lock(mutex_);
  if (stopping_) return false;
  if (!threads_.empty()) return true;
  if (!set_blocking(listener_, true)) return false;
  add_thread();
  return !threads_.empty();
}

std::size_t AcceptingThreads::threads() {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

void AcceptingThreads::stop(std::chrono::milliseconds limit) {
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    first = !stopping_;
    stopping_ = true;
  }
  // A listening socket shut down for reading stops listening: every accept
  // waiting on it returns with an error.
  if (first) (void)::shutdown(listener_, SHUT_RD);
  // No thread is added once `stopping_` is set, so the list stays as it is.
  join_all_for(threads_, limit);
}

void AcceptingThreads::add_thread() {
  auto thread = OwnedThread::start(name_, [this] { run(); });
  if (!thread) return;
  ++waiting_;
  threads_.push_back(std::move(*thread));
}

void AcceptingThreads::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    Socket accepted(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
    const int error = errno;
    lock.lock();
    --waiting_;
    if (stopping_) return;
    if (accepted.valid() && waiting_ == 0 && threads_.size() < most_) add_thread();
    lock.unlock();
    if (accepted.valid()) {
      serve_(std::move(accepted));
    } else if (out_of_room(error)) {
      std::this_thread::sleep_for(room_pause);
    }
    lock.lock();
    ++waiting_;
  }
}

}  // namespace platform
