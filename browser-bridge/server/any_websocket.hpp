#pragma once
// A browser's WebSocket on the bridge, over TLS (the LAN's `/v1/ws`) or over
// plain TCP (the local API's `/local/ws`): the operations the socket task
// and the session's transport use, the same for both. The session code
// therefore does not care which server accepted the browser.
//
// Threads: those of the stream it holds.

#include <cstddef>
#include <utility>
#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace browser_bridge::server {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

class AnyWebSocket {
  // First: the members below deduce their types from it.
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) {
    return std::visit(std::forward<Visitor>(visitor), socket_);
  }

 public:
  using Tls = boost::beast::websocket::stream<TlsStream>;
  using Plain = boost::beast::websocket::stream<boost::beast::tcp_stream>;
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  explicit AnyWebSocket(TlsStream stream) : socket_(std::in_place_type<Tls>, std::move(stream)) {}
  explicit AnyWebSocket(boost::beast::tcp_stream stream) : socket_(std::in_place_type<Plain>, std::move(stream)) {}

  [[nodiscard]] boost::asio::any_io_executor get_executor() {
    return visit([](auto& s) { return boost::asio::any_io_executor(s.get_executor()); });
  }
  [[nodiscard]] boost::asio::ip::tcp::socket& tcp_socket() {
    return visit([](auto& s) -> boost::asio::ip::tcp::socket& { return boost::beast::get_lowest_layer(s).socket(); });
  }

  void text(bool on) {
    visit([on](auto& s) { s.text(on); });
  }
  [[nodiscard]] bool got_text() const {
    return std::visit([](const auto& s) { return s.got_text(); }, socket_);
  }
  void read_message_max(std::size_t bytes) {
    visit([bytes](auto& s) { s.read_message_max(bytes); });
  }
  void set_option(const boost::beast::websocket::stream_base::timeout& limits) {
    visit([&](auto& s) { s.set_option(limits); });
  }
  template <class Callback>
  void control_callback(Callback callback) {
    visit([&](auto& s) { s.control_callback(std::move(callback)); });
  }

  template <class Handler>
  void async_accept(const Request& request, Handler&& handler) {
    visit([&](auto& s) { s.async_accept(request, std::forward<Handler>(handler)); });
  }
  template <class Handler>
  void async_read(boost::beast::flat_buffer& buffer, Handler&& handler) {
    visit([&](auto& s) { s.async_read(buffer, std::forward<Handler>(handler)); });
  }
  template <class Buffers, class Handler>
  void async_write(const Buffers& buffers, Handler&& handler) {
    visit([&](auto& s) { s.async_write(buffers, std::forward<Handler>(handler)); });
  }
  template <class Handler>
  void async_close(const boost::beast::websocket::close_reason& reason, Handler&& handler) {
    visit([&](auto& s) { s.async_close(reason, std::forward<Handler>(handler)); });
  }

 private:
  std::variant<Tls, Plain> socket_;
};

}  // namespace browser_bridge::server
