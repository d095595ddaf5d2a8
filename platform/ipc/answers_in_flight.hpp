#pragma once
// The answers the IPC stand-in is writing (internal to ipc/), so that its
// stop lets them go out: a client whose call was carried out gets all of its
// answer rather than a connection cut in the middle of it.
//
// Threads: `begin`, `end`, `stop` and `stopping` on the IPC thread;
// `wait_out` on the thread that stops the server.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace platform::ipc {

class AnswersInFlight {
 public:
  // A write of an answer starts, or it ended (written or failed).
  void begin();
  void end();
  // The server stops: no request is taken from here on.
  void stop();
  [[nodiscard]] bool stopping() const;
  // Waits until the server stops and no answer is being written, or `time` is over.
  void wait_out(std::chrono::steady_clock::duration time);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t writing_ = 0;
  bool stopping_ = false;
};

}  // namespace platform::ipc
