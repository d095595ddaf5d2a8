#pragma once
// A set of short-lived threads of one owner (one per connection, say), each
// an `OwnedThread`: the owner counts the ones still running and, when it
// stops, joins them all within one bounded wait.
//
// Thread rule: every member belongs to the owner's thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>
#include <list>

#include "platform/threads/owned_thread.hpp"

namespace platform {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  // Joins with the wait of `join_for(OwnedThread::default_join_wait)`.
  ~ThreadGroup();

  // Runs `body` on a new thread of the group; false when the system has no
  // thread to give (the body is then dropped unrun).
  [[nodiscard]] bool start(std::string_view name, std::function<void()> body);

  // The threads whose body has not returned yet; the ended ones are joined.
  [[nodiscard]] std::size_t running();

  // Waits up to `limit` in all for every body to return and joins them; one
  // still running then ends the process, as `OwnedThread::join_for` does.
  void join_for(std::chrono::milliseconds limit);

 private:
  std::list<OwnedThread> threads_;  // a list: an OwnedThread is never assigned
};

}  // namespace platform
