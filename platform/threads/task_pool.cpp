#include "platform/threads/task_pool.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/messages.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform {

TaskPool::TaskPool(std::size_t threads, std::string_view name) {
  sleepers_.reserve(threads);
  idle_.reserve(threads);
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    auto& sleeper = *sleepers_.emplace_back(std::make_unique<Sleeper>());
    threads_.emplace_back([this, &sleeper, thread_name = std::string(name)] {
      name_this_thread(thread_name);
      work(sleeper);
    });
  }
}

TaskPool::~TaskPool() { stop(); }

bool TaskPool::post(Task task) {
  Sleeper* woken = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
    if (!idle_.empty()) {
      woken = idle_.back();
      idle_.pop_back();
      woken->woken = true;
    }
  }
  // The sleepers live as long as the pool, which outlives every post.
  if (woken != nullptr) woken->wake.notify_one();
  return true;
}

void TaskPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto* sleeper : idle_) {
      sleeper->woken = true;
      sleeper->wake.notify_one();
    }
    idle_.clear();
  }
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void TaskPool::work(Sleeper& self) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      // A thread taken off the idle list may find its task gone to a thread
      // that came back first; it then goes idle again.
      while (!stopping_ && queue_.empty()) {
        self.woken = false;
        idle_.push_back(&self);
        self.wake.wait(lock, [&self] { return self.woken; });
      }
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Tasks catch their own failures (run_task); this keeps a faulty one
    // from taking the whole process down with it.
    try {
      task();
    } catch (...) {
      std::fputs("divadi: a task ended with an exception\n", stderr);
    }
  }
}

core::Failure aborted_task(const std::exception* error) {
  if (error == nullptr) return core::Failure{std::string(messages::task_aborted)};
  return core::Failure{std::string(messages::task_aborted) + ": " + error->what()};
}

}  // namespace platform
