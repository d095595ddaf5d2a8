#pragma once
// Where a blocking pool's thread hands a result back to a session's thread.
// The session closes the mailbox when it ends or is destroyed, which happens
// at the latest while its server's runtime is torn down; from then on a
// result is dropped, so work that outlives its session or its serving run is
// never posted into a destroyed runtime.
//
// Threads: `deliver` from any thread; `close` on the session's.

#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>

namespace browser_bridge::server {

class SessionMailbox {
 public:
  explicit SessionMailbox(boost::asio::any_io_executor executor) : executor_(std::move(executor)) {}

  // Posts `handler` to the session's executor; false (dropped) once closed.
  bool deliver(std::function<void()> handler) {
    const std::lock_guard held(mutex_);
    if (!open_) return false;
    boost::asio::post(executor_, std::move(handler));
    return true;
  }

  void close() {
    const std::lock_guard held(mutex_);
    open_ = false;
  }

 private:
  std::mutex mutex_;
  bool open_ = true;
  boost::asio::any_io_executor executor_;
};

}  // namespace browser_bridge::server
