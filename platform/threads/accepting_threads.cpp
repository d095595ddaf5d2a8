#include "platform/threads/accepting_threads.hpp"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <utility>

#include "platform/net/blocking.hpp"

namespace platform {
namespace {

// Out of descriptors or memory: the next accept would fail at once as well,
// so the thread pauses instead of spinning until some are free.
bool out_of_room(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }
constexpr auto room_pause = std::chrono::milliseconds(10);

// An epoll that a waiting thread sleeps in: the listener held exclusively,
// so that a connection wakes one such thread only, and the stop, which
// wakes every one.
Socket waiting_room(int listener, int stop) {
  Socket epoll(::epoll_create1(EPOLL_CLOEXEC));
  epoll_event connection{EPOLLIN | EPOLLEXCLUSIVE, {}};
  epoll_event stopped{EPOLLIN, {}};
  if (!epoll.valid() || ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, listener, &connection) != 0 ||
      ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, stop, &stopped) != 0)
    return Socket();
  return epoll;
}

}  // namespace

AcceptingThreads::~AcceptingThreads() { stop(OwnedThread::default_join_wait); }

bool AcceptingThreads::start() {
  const std::lock_guard lock(mutex_);
  if (stopping_) return false;
  if (!threads_.empty()) return true;
  if (!stop_ || !stop_->valid()) stop_.emplace();
  if (!stop_->valid() || !set_blocking(listener_.get(), false)) return false;
  add_thread();
  return !threads_.empty();
}

std::size_t AcceptingThreads::threads() {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

void AcceptingThreads::stop(std::chrono::milliseconds limit) {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (stop_) stop_->raise();
  // No thread is added once `stopping_` is set, so the list stays as it is.
  join_all_for(threads_, limit);
  // Only now: a connection queued meanwhile is reset by the close.
  listener_.close();
}

void AcceptingThreads::add_thread() {
  auto epoll = std::make_shared<Socket>(waiting_room(listener_.get(), stop_->fd()));
  if (!epoll->valid()) return;
  auto thread = OwnedThread::start(name_, [this, epoll] { run(epoll->get()); });
  if (!thread) return;
  ++waiting_;
  threads_.push_back(std::move(*thread));
}

void AcceptingThreads::run(int epoll) {
  // `stop_` is made before the first thread and never changed after.
  while (!stop_->raised()) {
    epoll_event ready[2];
    // Less than one: interrupted.
    if (::epoll_wait(epoll, ready, 2, -1) < 1 || stop_->raised()) continue;
    // Another thread may have taken it first: the listener does not block.
    Socket accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (accepted.valid()) {
      take(std::move(accepted));
    } else if (out_of_room(errno)) {
      std::this_thread::sleep_for(room_pause);
    }
  }
}

void AcceptingThreads::take(Socket accepted) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return;
    --waiting_;
    if (waiting_ == 0 && threads_.size() < most_) add_thread();
  }
  serve_(std::move(accepted));
  const std::lock_guard lock(mutex_);
  ++waiting_;
}

}  // namespace platform
