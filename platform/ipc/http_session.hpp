#pragma once
// One HTTP connection of the IPC stand-in (internal to ipc/): reads one
// request at a time, hands a command to the table and writes its answer;
// one write in flight, keep-alive as the client asks.

#include <memory>
#include <optional>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/ipc/connection_state.hpp"
#include "platform/ipc/routes.hpp"

namespace platform::ipc {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // The caller has counted the connection in `state`; the session uncounts it.
  HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<ConnectionState> state);
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  ~HttpSession();

  void start() { read_request(); }

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;

  void read_request();
  void on_read(const boost::beast::error_code& error);
  void handle(const Request& request);
  // A fresh response with what every answer carries; then headers, body, send().
  void begin_response(unsigned status, std::string_view content_type);
  void write(Answer answer);
  void write_file(const FileRequest& request);
  void send();
  void on_write(const boost::beast::error_code& error);
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<ConnectionState> state_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  unsigned version_ = 11;
  bool keep_alive_ = false;
};

}  // namespace platform::ipc
