#pragma once
// One plain-HTTP connection of the local API (internal to its server): one
// request at a time through the shared request reader, headers first. The
// route table decides the method (405 with Allow) and the body limit (413);
// JSON bodies pass the body reader before their handler runs. A HEAD runs
// its GET handler and sends the headers alone. An admitted `/local/ws`
// upgrade leaves this object for the socket task. Work for the app runs on
// the run's blocking pool, its answer coming back through a mailbox that
// closes with the connection. An answer goes out at once as far as the
// socket takes it; only the rest waits, within the write time.
//
// It holds a connection slot, as the bridge's HTTPS connections do: a
// connection waiting for a request gives way to a newer one when all are
// taken, so idle or trickling clients cannot lock pages out.
//
// Threads: the local API's one thread.

#include <chrono>
#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "browser-bridge/local_http/local_profile_routes.hpp"
#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/local_routes.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/session_mailbox.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "platform/http/connection_slots.hpp"
#include "platform/http/refusal_reporter.hpp"
#include "platform/http/request_reader.hpp"
#include "platform/threads/task_pool.hpp"

namespace browser_bridge::local_http {

// What every connection of one serving run shares.
struct LocalRun {
  LocalRun(std::shared_ptr<server::BridgeShared> bridge, std::shared_ptr<platform::http::RefusalReporter> refusals,
           server::BrowserSession session, std::shared_ptr<platform::TaskPool> pool)
      : bridge(std::move(bridge)), refusals(std::move(refusals)), session(std::move(session)), pool(std::move(pool)) {}

  std::shared_ptr<server::BridgeShared> bridge;
  std::shared_ptr<platform::http::RefusalReporter> refusals;
  server::BrowserSession session;
  std::shared_ptr<platform::TaskPool> pool;  // the app's work that may wait
  platform::http::ConnectionSlots slots{64};
  platform::http::ReadLimits limits{16 * 1024, default_body_limit, std::chrono::seconds(5), std::chrono::seconds(30)};
  std::chrono::seconds write_time{30};
  std::chrono::seconds linger_time{2};
};

class LocalConnection : public std::enable_shared_from_this<LocalConnection> {
 public:
  LocalConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<LocalRun> run);
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;
  ~LocalConnection();

  void start(platform::http::ConnectionSlots::Slot slot);
  void give_way();

 private:
  void read_request();
  void on_header(const boost::beast::error_code& error);
  void on_body(const boost::beast::error_code& error);
  // True when the body came whole; else the connection has answered or closed.
  bool body_read(const boost::beast::error_code& error);
  void answer(Response response);
  void send_answer();
  void upgrade();
  void relay(std::string_view body);
  void hand_to_app(AppWork work);
  void on_write(const boost::beast::error_code& error);
  void close();

  boost::beast::tcp_stream stream_;
  std::shared_ptr<LocalRun> run_;
  platform::http::ConnectionSlots::Slot slot_;
  platform::http::RequestReader reader_;
  Response response_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>> serializer_;
  // Holds the connection while the app works; the runtime's end drops it.
  boost::asio::steady_timer app_wait_;
  std::shared_ptr<server::SessionMailbox> mailbox_;
  LocalRoute route_ = LocalRoute::file;
  bool keep_alive_ = false;
  bool body_unread_ = false;
};

}  // namespace browser_bridge::local_http
