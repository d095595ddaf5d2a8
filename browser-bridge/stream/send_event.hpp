#pragma once
// One browser's assistant event stream, as the assistant's worker thread
// that owns it sends on it.
//
// `send_event` queues {"data", "event", "n", "stream", "type": "mirl"} on
// the connection's channel, `n` counting the queued events of this stream
// from 1. Nothing is queued (false) once the stream finished ("end" or
// "failed" queued), the connection closed or its receiver is gone, for any
// name but the ten of the stream, or when the message's compact JSON text
// is above 256 KiB: the stream then gets "failed" with "Antwoord van Mirl
// is te groot." in its place. It waits while the channel is full: plain
// threads only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "browser-bridge/stream/stream_channel.hpp"
#include "core/json/value.hpp"

namespace browser_bridge::stream {

inline constexpr std::size_t message_limit = 262'144;

class StreamSender {
 public:
  // `closed` is the connection's closed flag, set when its session ends.
  StreamSender(std::string id, std::shared_ptr<std::atomic<bool>> closed, std::shared_ptr<StreamChannel> channel);
  StreamSender(const StreamSender&) = delete;
  StreamSender& operator=(const StreamSender&) = delete;
  ~StreamSender();

  // The closed flag is set or the receiver is gone.
  [[nodiscard]] bool closed() const;

 private:
  friend bool send_event(StreamSender& stream, std::string_view name, core::json::Value data);

  std::string id_;
  std::shared_ptr<std::atomic<bool>> closed_;
  std::shared_ptr<StreamChannel> channel_;
  std::uint64_t count_ = 0;
  bool finished_ = false;
};

bool send_event(StreamSender& stream, std::string_view name, core::json::Value data);

}  // namespace browser_bridge::stream
