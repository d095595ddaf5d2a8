/*
 * Keeps a list of owned threads and sweeps out the ended ones before each start, so that a
 * long-lived group does not pile them up.
 */
#include "platform/threads/thread_group.hpp"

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
    // The body has returned, so the wait's condition already holds and a zero limit is enough.
    thread.join_for({});
    return true;
  });
  return threads_.size();
}

void ThreadGroup::join_for(std::chrono::milliseconds limit) {
  join_all_for(threads_, limit);
}

}  // namespace platform
