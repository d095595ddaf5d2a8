#pragma once
// One call of the front end to a native command, as the IPC stand-in (and
// later the window's web view) hands it to the command table.

#include <cassert>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace platform {

// A command's answer as its canonical JSON text, made once by the command
// and written out by the IPC layer unchanged. It is a sequence of pieces
// (often texts the command kept and shares), so that a long reply is
// written out from where its pieces are, never put together first.
struct ReplyText {
  std::vector<core::json::SharedText> pieces;

  [[nodiscard]] std::size_t size() const;
  // The pieces put together.
  [[nodiscard]] std::string text() const;
};

[[nodiscard]] ReplyText reply_text(std::string text);
[[nodiscard]] inline ReplyText reply_text(const core::json::Value& value) {
  return reply_text(core::json::canonical_text(value));
}

// What a command answers: a JSON text, or a Dutch user message.
using Reply = core::Result<ReplyText>;

// Answers its call exactly once, from any thread. A handle dropped without an
// answer ends the call unanswered (the IPC stand-in closes its connection).
class ReplyHandle {
 public:
  using Sink = std::function<void(Reply)>;

  explicit ReplyHandle(Sink sink) : sink_(std::move(sink)) {}

  void answer(Reply reply) {
    assert(sink_ && "a call is answered exactly once");
    auto sink = std::exchange(sink_, nullptr);
    sink(std::move(reply));
  }

 private:
  Sink sink_;
};

// Where a streaming command sends its messages to the page while it runs,
// before its reply. `send` blocks until the transport has taken the text and
// answers false once the page no longer listens; from then on every send
// fails. Any thread may send.
class CallChannel {
 public:
  virtual ~CallChannel() = default;
  [[nodiscard]] virtual bool send(std::string text) = 0;
};

// The value of the argument by which the page hands its channel to a
// command; at most one argument of a call carries it.
inline constexpr std::string_view channel_marker = "__channel__";

// Whether one of the call's named arguments is the channel marker.
[[nodiscard]] bool names_channel(const core::json::Value& args);

struct Call {
  std::string command;     // the command's name, matched byte for byte
  core::json::Value args;  // the named arguments; the table checks their kinds
  ReplyHandle reply;
  // Set by the transport when an argument names the channel.
  std::shared_ptr<CallChannel> channel;
};

}  // namespace platform
