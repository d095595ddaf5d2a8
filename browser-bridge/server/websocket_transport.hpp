#pragma once
// The two operations a browser session talks over its WebSocket with:
// `send_json` writes one JSON value as one text message, `receive_json`
// waits a number of seconds for the next browser message and reads it as
// one JSON value.
//
// One persistent reader per socket: a Beast read cannot be cancelled and
// started again without losing what it had read, so the transport keeps one
// read going and a receive only waits for what it delivers. A receive that
// is abandoned (the session had another event first) loses nothing; the
// next receive gets the message. The reader starts its next read only once
// a message was taken, so at most one message waits here.
//
// Outcomes of a receive, decided in this order: "Webverbinding verlopen"
// (nothing within the limit), "Webverbinding gesloten" (closed after a
// closing handshake, or finished by an earlier error), "Webverbinding
// beschadigd" (an error of the WebSocket layer: a dropped link, a protocol
// error, a message or frame over the limit, a text that is no UTF-8),
// "Gebruik tekstberichten voor de webbrug" (a binary message; a ping, pong
// or close the layer saw, which it answers itself), "Webbericht ongeldig"
// (not exactly one JSON value), else the value. A failed send gives
// "Webverbinding gesloten". Neither ever logs the error or the message.
//
// Threads: the socket's executor only; one send and one receive at a time.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "browser-bridge/server/websocket_admission.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

class WebSocketTransport : public std::enable_shared_from_this<WebSocketTransport> {
 public:
  using Received = std::function<void(core::Result<core::json::Value>)>;
  using Sent = std::function<void(core::Result<void>)>;

  explicit WebSocketTransport(std::shared_ptr<WebSocket> socket);
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;

  // Switches off the socket's send delay, installs the control-frame watch
  // and begins reading.
  void start();

  void send_json(const core::json::Value& value, Sent sent);
  // `text` is already the compact JSON text of one value.
  void send_text(std::string text, Sent sent);

  // `received` runs once, on the socket's executor, never inside this call.
  void receive_json(std::uint64_t seconds, Received received);
  // The waiting receive, if any, will not be answered.
  void abandon_receive();

  // A receive now would be answered at once.
  [[nodiscard]] bool ready() const { return !outcomes_.empty() || finished_; }

 private:
  enum class Kind { text, not_text, closed, damaged };
  struct Outcome {
    Kind kind;
    std::string text;
  };

  void read_next();
  void on_read(const boost::beast::error_code& error);
  void keep(Outcome outcome);
  // The waiting receive with the outcome it gets, if one can be answered.
  std::optional<std::pair<Received, core::Result<core::json::Value>>> take();
  void deliver_later();

  std::shared_ptr<WebSocket> socket_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer deadline_;
  std::deque<Outcome> outcomes_;
  Received waiting_;
  std::uint64_t wait_number_ = 0;
  bool reading_ = false;
  bool finished_ = false;  // the reader saw the end; every later receive is "gesloten"
  std::string sending_;    // alive while it is written
};

}  // namespace browser_bridge::server
