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
  std::erase_if(threads_, [](OwnedThread& thread) { return thread.ended() && thread.join_for({}); });
  return threads_.size();
}

bool ThreadGroup::join_for(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  bool all = true;
  for (auto& thread : threads_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    all = thread.join_for(std::max(left, std::chrono::milliseconds{0})) && all;
  }
  threads_.clear();
  return all;
}

}  // namespace platform
