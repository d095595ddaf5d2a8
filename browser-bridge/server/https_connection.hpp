#pragma once
// One connection of the bridge's HTTPS server (internal to the server):
// the TLS handshake within 10 s, then one request at a time, headers
// first, through the shared request reader. GET and HEAD of `/v1/health`,
// `/v1/revocations` and `/v1/ws`; 405 for another method on those, 404 for
// any other path. An admitted `/v1/ws` upgrade leaves this object for the
// socket task.
//
// It holds a connection slot: waiting for a request, a newer connection may
// need it and then this one closes (`give_way`); an admitted WebSocket keeps
// its slot busy until it ends.
//
// Threads: the server's one thread.

#include <chrono>
#include <memory>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http.hpp>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "platform/http/connection_slots.hpp"
#include "platform/http/refusal_reporter.hpp"
#include "platform/http/request_reader.hpp"

namespace browser_bridge::server {

// What every connection of one serving run shares.
struct ServerRun {
  ServerRun(std::shared_ptr<BridgeShared> bridge, std::shared_ptr<boost::asio::ssl::context> tls,
            std::shared_ptr<platform::http::RefusalReporter> refusals, BrowserSession session)
      : bridge(std::move(bridge)), tls(std::move(tls)), refusals(std::move(refusals)), session(std::move(session)) {}

  std::shared_ptr<BridgeShared> bridge;
  std::shared_ptr<boost::asio::ssl::context> tls;
  std::shared_ptr<platform::http::RefusalReporter> refusals;
  BrowserSession session;
  platform::http::ConnectionSlots slots{64};
  // GET requests carry nothing: a small body limit, the reader's deadlines.
  platform::http::ReadLimits limits{16 * 1024, 16 * 1024, std::chrono::seconds(5), std::chrono::seconds(5)};
  std::chrono::seconds handshake_time{10};
  std::chrono::seconds write_time{30};
  std::chrono::seconds linger_time{2};
};

class HttpsConnection : public std::enable_shared_from_this<HttpsConnection> {
 public:
  HttpsConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServerRun> run);
  HttpsConnection(const HttpsConnection&) = delete;
  HttpsConnection& operator=(const HttpsConnection&) = delete;

  void start(platform::http::ConnectionSlots::Slot slot);
  void give_way();

 private:
  void read_request();
  void on_header(const boost::beast::error_code& error);
  void answer(unsigned status, std::string body, std::string_view content_type);
  void upgrade();
  void on_write(const boost::beast::error_code& error);
  void close();

  TlsStream stream_;
  std::shared_ptr<ServerRun> run_;
  platform::http::ConnectionSlots::Slot slot_;
  platform::http::RequestReader reader_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  bool keep_alive_ = false;
  bool body_unread_ = false;
};

}  // namespace browser_bridge::server
