#include "platform/threads/task_pool.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "platform/messages.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform {

TaskPool::TaskPool(std::size_t threads, std::string_view name) {
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this, thread_name = std::string(name)] {
      name_this_thread(thread_name);
      work();
    });
  }
}

TaskPool::~TaskPool() { stop(); }

bool TaskPool::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void TaskPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void TaskPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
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
