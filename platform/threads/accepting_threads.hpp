#pragma once
// Threads that each accept their own next connection on one listener and
// serve it: a connection goes straight to a thread already waiting in
// `accept`, which the system wakes alone, instead of waking a thread that
// takes it and then a second one that it hands it to (a wake-up more on the
// way of every connection). Whenever a thread takes a connection while no
// other waits in `accept`, it starts one more before it serves, up to
// `most`, so that the next connection finds one waiting; the threads are
// kept for later connections until the owner stops the set. A connection
// that comes while all `most` serve waits in the listener's queue.
//
// `stop` shuts the listener down for accepting, so that every waiting
// `accept` returns at once, and joins the threads within one bounded wait,
// as `ThreadGroup` does; ending the connections being served is the serving
// code's (`OpenSockets`). A connection accepted during the stop is closed
// unserved.
//
// Thread rule: the constructor, `start`, `stop` and the destructor belong to
// the owner's thread; `serve` runs on the set's threads. The listener is the
// owner's and stays open until the set is stopped.

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net/socket.hpp"
#include "platform/threads/owned_thread.hpp"

namespace platform {

class AcceptingThreads {
 public:
  using Serve = std::function<void(Socket)>;
  AcceptingThreads(std::string_view name, int listener, std::size_t most, Serve serve)
      : name_(name), listener_(listener), most_(most), serve_(std::move(serve)) {}
  AcceptingThreads(const AcceptingThreads&) = delete;
  AcceptingThreads& operator=(const AcceptingThreads&) = delete;
  // Stops with the wait of `stop(OwnedThread::default_join_wait)`.
  ~AcceptingThreads();

  // Makes the listener blocking and starts the first thread unless one runs
  // already; false when either fails (a later call tries again) or the set
  // is stopped.
  [[nodiscard]] bool start();

  // The threads started so far.
  [[nodiscard]] std::size_t threads();

  // Shuts the listener down for accepting and waits up to `limit` in all for
  // the threads; one still running then ends the process, as
  // `OwnedThread::join_for` does.
  void stop(std::chrono::milliseconds limit);

 private:
  void run();
  // Under `mutex_`: one more thread, counted as waiting from its start.
  void add_thread();

  std::string name_;
  int listener_;
  std::size_t most_;
  Serve serve_;
  std::mutex mutex_;
  std::size_t waiting_ = 0;  // threads in accept, or on their way to it
  bool stopping_ = false;
  std::list<OwnedThread> threads_;  // a list: an OwnedThread is never assigned
};

}  // namespace platform
