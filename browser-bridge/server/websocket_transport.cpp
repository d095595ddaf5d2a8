#include "browser-bridge/server/websocket_transport.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>

#include "browser-bridge/server/session_messages.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::server {
namespace {

namespace websocket = boost::beast::websocket;

core::Result<core::json::Value> parse(const std::string& text) {
  auto value = core::json::read(text, text.size());
  if (!value) return core::fail(messages::message_invalid);
  return std::move(value).value();
}

}  // namespace

WebSocketTransport::WebSocketTransport(std::shared_ptr<WebSocket> socket)
    : socket_(std::move(socket)), deadline_(socket_->get_executor()) {}

void WebSocketTransport::start() {
  // Each message goes out as it is sent: the challenge right behind the
  // upgrade answer must not wait for the browser's delayed acknowledgement.
  boost::beast::error_code ignored;
  socket_->tcp_socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  socket_->control_callback([weak = weak_from_this()](websocket::frame_type, boost::beast::string_view) {
    if (const auto self = weak.lock()) {
      self->keep({Kind::not_text, {}});
      self->deliver_later();
    }
  });
  read_next();
}

void WebSocketTransport::read_next() {
  if (reading_ || finished_) return;
  reading_ = true;
  socket_->async_read(buffer_, [self = shared_from_this()](const boost::beast::error_code& error, std::size_t) {
    self->on_read(error);
  });
}

// The read's own completion hands its message on at once: a post would
// cost the serving thread another turn of its event loop before the
// request is even looked at. The next read starts after the receiver has
// had it, so its attempt on an empty socket is not in the request's way.
void WebSocketTransport::on_read(const boost::beast::error_code& error) {
  reading_ = false;
  if (error) {
    keep({error == websocket::error::closed ? Kind::closed : Kind::damaged, {}});
  } else {
    const bool text = socket_->got_text();
    keep({text ? Kind::text : Kind::not_text, text ? boost::beast::buffers_to_string(buffer_.data()) : ""});
    buffer_.clear();
    buffer_.shrink_to_fit();
  }
  if (auto taken = take()) taken->first(std::move(taken->second));
  if (outcomes_.empty()) read_next();
}

void WebSocketTransport::keep(Outcome outcome) {
  // Control frames seen while a message waits add nothing: the session
  // ends at the first message that is not text anyway.
  if (outcome.kind == Kind::not_text && !outcomes_.empty() && outcomes_.back().kind == Kind::not_text) return;
  if (outcome.kind == Kind::closed || outcome.kind == Kind::damaged) finished_ = true;
  outcomes_.push_back(std::move(outcome));
}

std::optional<std::pair<WebSocketTransport::Received, core::Result<core::json::Value>>> WebSocketTransport::take() {
  if (!waiting_ || !ready()) return std::nullopt;
  deadline_.cancel();
  auto received = std::move(waiting_);
  waiting_ = nullptr;
  core::Result<core::json::Value> result = core::fail(messages::socket_closed);
  if (!outcomes_.empty()) {
    auto outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    switch (outcome.kind) {
      case Kind::text: result = parse(outcome.text); break;
      case Kind::not_text: result = core::fail(messages::text_messages_only); break;
      case Kind::closed: result = core::fail(messages::socket_closed); break;
      case Kind::damaged: result = core::fail(messages::socket_damaged); break;
    }
  }
  return std::pair(std::move(received), std::move(result));
}

// Outside the read's completion the receiver runs in a handler of its own.
void WebSocketTransport::deliver_later() {
  auto taken = take();
  if (!taken) return;
  if (outcomes_.empty()) read_next();
  boost::asio::post(socket_->get_executor(), [taken = std::move(*taken)]() mutable {
    taken.first(std::move(taken.second));
  });
}

void WebSocketTransport::receive_json(std::uint64_t seconds, Received received) {
  waiting_ = std::move(received);
  const auto number = ++wait_number_;
  if (ready()) return deliver_later();
  deadline_.expires_after(std::chrono::seconds(seconds));
  deadline_.async_wait([weak = weak_from_this(), number](const boost::beast::error_code& error) {
    const auto self = weak.lock();
    if (error || self == nullptr || !self->waiting_ || self->wait_number_ != number) return;
    auto received = std::move(self->waiting_);
    self->waiting_ = nullptr;
    received(core::fail(messages::socket_timed_out));
  });
}

void WebSocketTransport::abandon_receive() {
  waiting_ = nullptr;
  deadline_.cancel();
}

void WebSocketTransport::send_json(const core::json::Value& value, Sent sent) {
  send_text(core::json::canonical_text(value), std::move(sent));
}

void WebSocketTransport::send_text(std::string text, Sent sent) {
  sending_ = std::move(text);
  socket_->text(true);
  socket_->async_write(boost::asio::buffer(sending_), [self = shared_from_this(), sent = std::move(sent)](
                                                          const boost::beast::error_code& error, std::size_t) {
    self->sending_.clear();
    self->sending_.shrink_to_fit();
    sent(error ? core::Result<void>(core::fail(messages::socket_closed)) : core::Result<void>());
  });
}

}  // namespace browser_bridge::server
