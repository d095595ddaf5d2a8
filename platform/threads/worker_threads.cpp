#include "platform/threads/worker_threads.hpp"

#include <utility>

namespace platform {

WorkerThreads::~WorkerThreads() { join_for(OwnedThread::default_join_wait); }

bool WorkerThreads::run(std::function<void()> job) {
  bool handed = false;
  {
    const std::lock_guard lock(mutex_);
    if (joining_) return false;
    jobs_.push_back(std::move(job));
    // A waiting thread counts until it takes a job, so a second job handed
    // before the first was taken starts a thread of its own.
    handed = waiting_ >= jobs_.size() || threads_.size() >= most_;
  }
  if (handed) {
    // Woken while the lock was still held here, the thread would wake only
    // to wait for it and need a second wake: one costs a scheduler's wake-up.
    handed_.notify_one();
    return true;
  }
  auto thread = OwnedThread::start(name_, [this] { serve(); });
  const std::lock_guard lock(mutex_);
  if (thread) {
    threads_.push_back(std::move(*thread));
    return true;
  }
  if (!threads_.empty()) return true;
  jobs_.clear();
  return false;
}

void WorkerThreads::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++waiting_;
    handed_.wait(lock, [this] { return joining_ || !jobs_.empty(); });
    --waiting_;
    if (jobs_.empty()) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    // Whatever the job captured goes before the thread waits again.
    job = nullptr;
    lock.lock();
  }
}

void WorkerThreads::join_for(std::chrono::milliseconds limit) {
  {
    const std::lock_guard lock(mutex_);
    joining_ = true;
  }
  handed_.notify_all();
  join_all_for(threads_, limit);
}

}  // namespace platform
