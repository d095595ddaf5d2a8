#pragma once
// One HTTP connection of the IPC stand-in (internal to ipc/): reads one
// request at a time, headers first, hands a command to the table and writes
// its answer; one write in flight, keep-alive as the client asks.
//
// It holds a connection slot: while it waits for a request a newer
// connection may need the slot, and then it closes (give_way).
//
// A large body's strict read runs on the server's readers (connection_state.hpp),
// so that it holds up neither the IPC thread nor the bodies behind it.
//
// From the server's stop on it takes no request: a connection that writes
// an answer ends after it, and one that gets a request ends without one.

#include <memory>
#include <string_view>
#include <variant>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/http/connection_slots.hpp"
#include "platform/http/request_reader.hpp"
#include "platform/ipc/connection_state.hpp"
#include "platform/ipc/pieces_body.hpp"
#include "platform/ipc/routes.hpp"

namespace platform::ipc {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<ConnectionState> state);
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  void start(http::ConnectionSlots::Slot slot);
  // Closes the connection for a newer one; the IPC thread only.
  void give_way();

 private:
  // From the server's stop on no request is taken: true when the
  // connection ended for it.
  bool closed_for_stop();
  void read_request();
  void on_header(const boost::beast::error_code& error);
  void on_body(CommandRequest request, const boost::beast::error_code& error);
  void handle_arguments(std::variant<Answer, Invocation> arguments);
  void on_read_error(const boost::beast::error_code& error);
  void handle(Routed routed);
  void invoke(Invocation invocation);
  void invoke_streaming(Invocation invocation);
  // A fresh response with what every answer carries; then headers, body, send().
  void begin_response(unsigned status, std::string_view content_type);
  void write(Answer answer);
  void write_file(const FileRequest& request);
  void send();
  void on_write(const boost::beast::error_code& error);
  void close();

  boost::beast::tcp_stream stream_;
  std::shared_ptr<ConnectionState> state_;
  http::ConnectionSlots::Slot slot_;
  http::RequestReader reader_;
  boost::beast::http::response<PiecesBody> response_;
  unsigned version_ = 11;
  bool keep_alive_ = false;
  bool body_unread_ = false;  // answered before (all of) the body came
};

}  // namespace platform::ipc
