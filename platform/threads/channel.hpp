#pragma once
// A bounded multi-producer queue between threads. Receiving may wait with a
// time-out or not at all; sending never waits: a full or closed channel
// refuses the value, so a producer can never be held up by a slow reader.
//
// Thread rule: any thread may send and receive.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <class T>
class Channel {
 public:
  explicit Channel(std::size_t capacity) : capacity_(capacity) {}

  // False when the channel is full or closed; the value is then dropped.
  bool try_send(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_ || items_.size() >= capacity_) return false;
      items_.push_back(std::move(value));
    }
    ready_.notify_one();
    return true;
  }

  // The oldest value, or none at once when nothing is pending.
  std::optional<T> try_receive() {
    std::lock_guard lock(mutex_);
    return pop();
  }

  // The oldest value, waiting up to `timeout` for one; none when the time
  // ran out or the channel was closed and is empty.
  std::optional<T> receive_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [&] { return closed_ || !items_.empty(); });
    return pop();
  }

  // Whether `close` was called; values may still be pending.
  [[nodiscard]] bool closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  // Refuses further values; pending ones can still be received.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::optional<T> pop() {
    if (items_.empty()) return std::nullopt;
    auto value = std::move(items_.front());
    items_.pop_front();
    return value;
  }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace platform
