#pragma once
// A set of threads of one owner that each run one job at a time and then
// wait for the next, so that a job (a connection, say) is taken by a thread
// already running instead of one started for it: on a busy machine a new
// thread first runs a scheduler's period later, a waiting one at its wake.
// At most `most` threads, started as jobs need them and kept until the owner
// joins them, within one bounded wait, as `ThreadGroup` does.
//
// Thread rule: `run`, `join_for` and the destructor belong to the owner's
// thread; the jobs run on the set's threads.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/threads/owned_thread.hpp"

namespace platform {

class WorkerThreads {
 public:
  WorkerThreads(std::string_view name, std::size_t most) : name_(name), most_(most) {}
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  // Joins with the wait of `join_for(OwnedThread::default_join_wait)`.
  ~WorkerThreads();

  // Hands `job` to a waiting thread, or to a new one while fewer than `most`
  // run; with `most` busy the job waits for the first to be free. False when
  // no thread could be had for it or the set is joined (the job is then
  // dropped unrun).
  [[nodiscard]] bool run(std::function<void()> job);

  // The threads started so far.
  [[nodiscard]] std::size_t threads() const { return threads_.size(); }

  // Lets the handed jobs run, then waits up to `limit` in all for them and
  // joins every thread; one still running then ends the process, as
  // `OwnedThread::join_for` does.
  void join_for(std::chrono::milliseconds limit);

 private:
  void serve();

  std::string name_;
  std::size_t most_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::deque<std::function<void()>> jobs_;
  std::size_t waiting_ = 0;  // threads waiting for a job
  bool joining_ = false;
  std::list<OwnedThread> threads_;  // a list: an OwnedThread is never assigned
};

}  // namespace platform
