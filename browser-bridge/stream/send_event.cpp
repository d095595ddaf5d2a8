/*
 * Numbers and wraps one browser's assistant events and queues them on the connection's channel.
 * The constructor registers the stream as a sender and the destructor signs it off, which is how
 * the receiver learns that the last sender is gone. Once an ending event is queued, the stream
 * takes nothing more.
 */
#include "browser-bridge/stream/send_event.hpp"

#include <algorithm>
#include <array>

#include "browser-bridge/messages.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::stream {
namespace {

constexpr std::array<std::string_view, 10> event_names = {"end",   "text",   "done",   "wait",   "start",
                                                          "error", "status", "notice", "result", "failed"};

}  // namespace

StreamSender::StreamSender(std::string id, std::shared_ptr<std::atomic<bool>> closed,
                           std::shared_ptr<StreamChannel> channel)
    : id_(std::move(id)), closed_(std::move(closed)), channel_(std::move(channel)) {
  channel_->add_sender();
}

StreamSender::~StreamSender() { channel_->remove_sender(); }

bool StreamSender::closed() const { return closed_->load() || channel_->receiver_closed(); }

bool send_event(StreamSender& stream, std::string_view name, core::json::Value data) {
  if (stream.finished_ || stream.closed()) return false;
  if (std::find(event_names.begin(), event_names.end(), name) == event_names.end()) return false;
  core::json::Value message{{"type", "mirl"},
                            {"stream", stream.id_},
                            {"n", stream.count_ + 1},
                            {"event", std::string(name)},
                            {"data", std::move(data)}};
  if (core::json::canonical_text(message).size() > message_limit) {
    // Besides the stream id, the nested message holds only a short fixed text, which keeps it
    // under the limit. It gets the number the oversized event would have had, because count_ has
    // not moved yet.
    send_event(stream, "failed", core::json::Value{{"error", std::string(messages::assistant_answer_too_large)}});
    return false;
  }
  if (!stream.channel_->send(std::move(message))) return false;
  // Counting only after a successful send keeps `n` free of gaps.
  ++stream.count_;
  stream.finished_ = name == "end" || name == "failed";
  return true;
}

}  // namespace browser_bridge::stream
