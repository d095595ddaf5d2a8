#pragma once
// The bounded channel that carries the assistant's events to one browser
// connection: many senders (the assistant's worker threads, each through
// its `StreamSender`), one receiver (the connection's session).
//
// Sending waits while the channel is full; closing the receiving end wakes
// every waiting sender, whose send then fails. When the last sender is
// gone the channel counts as closed for the receiver, which is woken too;
// what is pending can still be received.
//
// The session on the bridge's async runtime cannot wait: it installs a
// notice that each placed value calls (on the sender's thread, no lock
// held), and takes values with `try_receive`.
//
// Thread rule: any thread may send and receive; a sender may block, so it
// must be a plain thread, never a task of the bridge's async runtime.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "core/json/value.hpp"

namespace browser_bridge::stream {

inline constexpr std::size_t channel_places = 256;

class StreamChannel {
 public:
  // Places the value, waiting for room; false when the receiver is gone.
  bool send(core::json::Value value);

  // The oldest value, waiting up to `timeout`; none when the time ran out,
  // or at once when nothing is pending and every sender is gone.
  std::optional<core::json::Value> receive_for(std::chrono::milliseconds timeout);
  // The oldest value, or none at once.
  std::optional<core::json::Value> try_receive();
  [[nodiscard]] bool pending();
  // Called after every value placed from now on; none removes it.
  void on_placed(std::function<void()> notice);

  // The receiving end is gone: pending and later values are dropped.
  void close_receiver();
  [[nodiscard]] bool receiver_closed();
  [[nodiscard]] bool senders_gone();

  void add_sender();
  void remove_sender();

 private:
  std::mutex mutex_;
  std::condition_variable room_;
  std::condition_variable ready_;
  std::deque<core::json::Value> items_;
  std::function<void()> notice_;
  std::size_t senders_ = 0;
  bool receiver_closed_ = false;
};

}  // namespace browser_bridge::stream
