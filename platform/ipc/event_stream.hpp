#pragma once
// The answer to a call whose arguments name a channel (internal to ipc/): a
// server-sent event stream on the call's connection.
//
//   HTTP/1.1 200, Content-Type: text/event-stream, Connection: close
//   data: <message>          one event per channel message, in order
//   event: reply
//   data: {"ok": reply}      or {"err": "<user message>"}, once, last
//
// after which the connection closes. The page counts as gone when the
// connection breaks or the client closes its side; every later send fails.
//
// Threads: `channel` may be used from any thread; a send blocks until its
// event is written (or failed). Everything else runs on the IPC thread. The
// stream keeps its owner (the connection) alive as long as it lives itself:
// until the reply is out or the page went away, and no send waits.

#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <boost/beast/core/tcp_stream.hpp>

#include "platform/call.hpp"
#include "platform/ipc/answers_in_flight.hpp"

namespace platform::ipc {

class EventStream : public std::enable_shared_from_this<EventStream> {
 public:
  // `answers` counts the stream's writes; the owner keeps it alive.
  EventStream(boost::beast::tcp_stream& stream, std::shared_ptr<void> owner, std::chrono::seconds write_time,
              AnswersInFlight& answers);
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Writes the head and starts watching for the client's close.
  void start();
  // The call's channel onto this stream.
  [[nodiscard]] std::shared_ptr<CallChannel> channel();
  // The closing event; the connection ends after it.
  void reply(Reply reply);

 private:
  struct Pending {
    std::string bytes;
    std::optional<std::promise<bool>> taken;  // none for the head and the reply
    bool last = false;
  };

  void message(std::string text, std::promise<bool> taken);
  void queue(Pending pending);
  void write_next();
  void on_written(const boost::beast::error_code& error);
  void watch();
  void gone();

  boost::beast::tcp_stream& stream_;
  std::shared_ptr<void> owner_;
  std::chrono::seconds write_time_;
  AnswersInFlight& answers_;
  std::deque<Pending> pending_;
  bool writing_ = false;
  bool gone_ = false;
  char watched_[64];
};

// One event of the stream: each line of `text` as a "data:" line, after an
// "event:" line when `name` is not empty, and the blank line.
[[nodiscard]] std::string event_bytes(std::string_view name, std::string_view text);

}  // namespace platform::ipc
