#pragma once
// Threads that each accept their own next connection on one listener and
// serve it: a connection goes straight to a thread already waiting for it,
// instead of waking a thread that takes it and then a second one that it
// hands it to (a wake-up more on the way of every connection). Whenever a
// thread takes a connection while no other waits, it starts one more before
// it serves, up to `most`, so that the next connection finds one waiting;
// the threads are kept for later connections until the owner stops the set.
// A connection that comes while all `most` serve waits in the listener's
// queue. `serve` gets each connection blocking: the listener's own mode is
// not passed on by accept.
//
// Each thread waits in an epoll of its own that holds the listener
// exclusively (the system wakes one waiting thread per connection, never a
// busy one) and the set's stop descriptor (which wakes them all). `stop`
// raises the descriptor, joins the threads within one bounded wait, as
// `ThreadGroup` does, and only then closes the listener: closing it resets
// every connection still queued, so none is left waiting on a listener that
// nobody accepts from. (Shutting a listening socket down for reading would
// end the waits as well, but on Linux it empties the queue before the socket
// stops listening, and a connection that completes its handshake in between
// stays queued, unanswered. A handshake that ends just as the listener
// closes may still be dropped by the system without a reset, which the
// client's first bytes then get.) Ending the connections being served is the
// serving code's (`OpenSockets`); one accepted during the stop is closed
// unserved.
//
// Thread rule: the constructor, `start`, `stop` and the destructor belong to
// the owner's thread; `serve` runs on the set's threads.

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/socket.hpp"
#include "platform/threads/owned_thread.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace platform {

class AcceptingThreads {
 public:
  using Serve = std::function<void(Socket)>;
  // Takes the listening socket, which `stop` closes.
  AcceptingThreads(std::string_view name, Socket listener, std::size_t most, Serve serve)
      : name_(name), listener_(std::move(listener)), most_(most), serve_(std::move(serve)) {}
  AcceptingThreads(const AcceptingThreads&) = delete;
  AcceptingThreads& operator=(const AcceptingThreads&) = delete;
  // Stops with the wait of `stop(OwnedThread::default_join_wait)`.
  ~AcceptingThreads();

  // Makes the listener non-blocking and starts the first thread unless one
  // runs already; false when the system refuses a descriptor or a thread
  // (a later call tries again) or the set is stopped.
  [[nodiscard]] bool start();

  // The threads started so far.
  [[nodiscard]] std::size_t threads();

  // Wakes every thread to end, waits up to `limit` in all for them (one
  // still running then ends the process, as `OwnedThread::join_for` does),
  // and closes the listener.
  void stop(std::chrono::milliseconds limit);

 private:
  void run(int epoll);
  // Serves one accepted connection, first starting a thread more when no
  // other waits.
  void take(Socket accepted);
  // Under `mutex_`: one more thread, counted as waiting from its start.
  void add_thread();

  std::string name_;
  Socket listener_;
  std::size_t most_;
  Serve serve_;
  std::mutex mutex_;
  std::optional<StopDescriptor> stop_;  // made by the first `start`
  std::size_t waiting_ = 0;             // threads waiting for a connection, or on their way to it
  bool stopping_ = false;
  std::list<OwnedThread> threads_;  // a list: an OwnedThread is never assigned
};

}  // namespace platform
