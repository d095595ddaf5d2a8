#include "platform/threads/owned_thread.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <list>
#include <system_error>

#include "platform/threads/thread_name.hpp"

namespace platform {
namespace {

// Threads handed over by owners released on them; never destroyed, as a
// test process may end with one still in it.
struct Released {
  std::mutex mutex;
  std::list<OwnedThread> threads;  // a list: an OwnedThread is never assigned
};

Released& released() {
  static auto* threads = new Released;
  return *threads;
}

[[noreturn]] void end_for_stuck_thread(const std::string& name, std::chrono::milliseconds limit) {
  std::fprintf(stderr, "divadi: thread %s did not end within %lld ms; the program ends now\n", name.c_str(),
               static_cast<long long>(limit.count()));
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(stuck_thread_status);
}

}  // namespace

// Ended threads left over from earlier hand-overs are joined on the way, so
// that a long run does not pile them up.
void keep_released_thread(OwnedThread thread) {
  auto& kept = released();
  const std::lock_guard lock(kept.mutex);
  std::erase_if(kept.threads, [](OwnedThread& earlier) {
    if (!earlier.ended()) return false;
    earlier.join_for(OwnedThread::default_join_wait);
    return true;
  });
  kept.threads.push_back(std::move(thread));
}

// The joins happen outside the lock: a thread that is ending may hand over
// one more.
void join_released_threads() {
  auto& kept = released();
  for (;;) {
    std::list<OwnedThread> threads;
    {
      const std::lock_guard lock(kept.mutex);
      threads.swap(kept.threads);
    }
    if (threads.empty()) return;
  }
}

std::optional<OwnedThread> OwnedThread::start(std::string_view name, std::function<void()> body) {
  auto done = std::make_shared<Done>();
  done->name = std::string(name);
  try {
    std::thread thread([done, body = std::move(body)] {
      name_this_thread(done->name);
      body();
      {
        std::lock_guard lock(done->mutex);
        done->done = true;
      }
      done->changed.notify_all();
    });
    return OwnedThread(std::move(thread), std::move(done));
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

OwnedThread::~OwnedThread() { join_for(default_join_wait); }

bool OwnedThread::ended() const {
  if (!thread_.joinable()) return true;
  std::lock_guard lock(done_->mutex);
  return done_->done;
}

void OwnedThread::join_for(std::chrono::milliseconds limit) {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    keep_released_thread(OwnedThread(std::move(thread_), std::move(done_)));
    return;
  }
  std::unique_lock lock(done_->mutex);
  const bool ended = done_->changed.wait_for(lock, limit, [&] { return done_->done; });
  lock.unlock();
  if (!ended) end_for_stuck_thread(done_->name, limit);
  thread_.join();
}

void join_all_for(std::list<OwnedThread>& threads, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (auto& thread : threads) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    thread.join_for(std::max(left, std::chrono::milliseconds{0}));
  }
  threads.clear();
}

}  // namespace platform
