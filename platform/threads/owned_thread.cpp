#include "platform/threads/owned_thread.hpp"

#include <string>
#include <system_error>

#include "platform/threads/thread_name.hpp"

namespace platform {

std::optional<OwnedThread> OwnedThread::start(std::string_view name, std::function<void()> body) {
  auto done = std::make_shared<Done>();
  try {
    std::thread thread([done, name = std::string(name), body = std::move(body)] {
      name_this_thread(name);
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

bool OwnedThread::join_for(std::chrono::milliseconds limit) {
  if (!thread_.joinable()) return true;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return false;
  }
  std::unique_lock lock(done_->mutex);
  const bool ended = done_->changed.wait_for(lock, limit, [&] { return done_->done; });
  lock.unlock();
  if (ended) {
    thread_.join();
    return true;
  }
  thread_.detach();
  return false;
}

}  // namespace platform
