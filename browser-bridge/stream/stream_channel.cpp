/*
 * Passes values through a bounded queue, with one mutex over the queue, the notice, the sender
 * count and the closed flag. send waits on room_ and wakes ready_, while receive_for does the
 * reverse. Both wake the other side after releasing the lock.
 */
#include "browser-bridge/stream/stream_channel.hpp"

namespace browser_bridge::stream {

bool StreamChannel::send(core::json::Value value) {
  std::function<void()> notice;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return receiver_closed_ || items_.size() < channel_places; });
    if (receiver_closed_) return false;
    items_.push_back(std::move(value));
    // Copied under the lock and called without it, so the notice may use the channel itself. A
    // copy taken just before close_receiver can still run after it.
    notice = notice_;
  }
  ready_.notify_one();
  if (notice) notice();
  return true;
}

std::optional<core::json::Value> StreamChannel::try_receive() {
  return receive_for(std::chrono::milliseconds(0));
}

bool StreamChannel::pending() {
  std::lock_guard lock(mutex_);
  return !items_.empty();
}

void StreamChannel::on_placed(std::function<void()> notice) {
  std::lock_guard lock(mutex_);
  notice_ = std::move(notice);
}

std::optional<core::json::Value> StreamChannel::receive_for(std::chrono::milliseconds timeout) {
  std::optional<core::json::Value> value;
  {
    std::unique_lock lock(mutex_);
    // With no sender registered this returns at once, but values left behind by departed senders
    // are still handed out first.
    ready_.wait_for(lock, timeout, [&] { return !items_.empty() || senders_ == 0; });
    if (items_.empty()) return std::nullopt;
    value = std::move(items_.front());
    items_.pop_front();
  }
  room_.notify_one();
  return value;
}

void StreamChannel::close_receiver() {
  {
    std::lock_guard lock(mutex_);
    receiver_closed_ = true;
    items_.clear();
    notice_ = nullptr;
  }
  room_.notify_all();
}

bool StreamChannel::receiver_closed() {
  std::lock_guard lock(mutex_);
  return receiver_closed_;
}

bool StreamChannel::senders_gone() {
  std::lock_guard lock(mutex_);
  return senders_ == 0;
}

void StreamChannel::add_sender() {
  std::lock_guard lock(mutex_);
  ++senders_;
}

void StreamChannel::remove_sender() {
  {
    std::lock_guard lock(mutex_);
    --senders_;
  }
  ready_.notify_all();
}

}  // namespace browser_bridge::stream
