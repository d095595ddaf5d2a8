#include "platform/threads/thread_group.hpp"

#include <algorithm>
#include <utility>

namespace platform {

ThreadGroup::~ThreadGroup() { join_for(OwnedThread::default_join_wait); }

bool ThreadGroup::start(std::string_view name, std::function<void()> body) {
  (void)running();
  auto thread = OwnedThread::start(name, std::move(body));
  if (!thread) return false;
  threads_.push_back(std::move(*thread));
  return true;
}

std::size_t ThreadGroup::running() {
  std::erase_if(threads_, [](OwnedThread& thread) {
    if (!thread.ended()) return false;
    thread.join_for({});
    return true;
  });
  return threads_.size();
}

void ThreadGroup::join_for(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (auto& thread : threads_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    thread.join_for(std::max(left, std::chrono::milliseconds{0}));
  }
  threads_.clear();
}

}  // namespace platform
