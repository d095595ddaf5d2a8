#include "browser-bridge/server/websocket_admission.hpp"

#include <chrono>

#include <boost/asio/buffer.hpp>

#include "core/json/canonical.hpp"
#include "core/json/value.hpp"
#include "core/maker_origin.hpp"

namespace browser_bridge::server {

namespace {

namespace websocket = boost::beast::websocket;

bool visible_ascii(std::string_view text) {
  for (const char c : text)
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  return true;
}

// Gives the reserved place back whenever the task's last handler goes.
struct LiveSlot {
  std::shared_ptr<BridgeShared> bridge;
  ~LiveSlot() { bridge->connections.fetch_sub(1); }
};

struct SocketTask {
  std::shared_ptr<void> keep;
  std::shared_ptr<WebSocket> socket;
  std::shared_ptr<LiveSlot> slot;
  std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<stream::StreamChannel> channel = std::make_shared<stream::StreamChannel>();
  std::string farewell;  // the error message; alive while it is written
};

// A peer that keeps its connection open and never answers our Close frame
// would hold its slot for as long as it likes; the closing handshake gets
// this long, then the WebSocket layer drops the connection itself.
constexpr auto close_handshake_time = std::chrono::seconds(3);

// The slots go back once the connection is closed, even while the session
// still holds its `done`.
void close_socket(const std::shared_ptr<SocketTask>& task) {
  // The layer's handshake limit also bounds the close: from our Close frame
  // through the peer's to the teardown. At the limit it closes the
  // connection, which also ends a read of the session's still waiting.
  task->socket->set_option(websocket::stream_base::timeout{.handshake_timeout = close_handshake_time,
                                                           .idle_timeout = websocket::stream_base::none(),
                                                           .keep_alive_pings = false});
  task->socket->async_close(websocket::close_reason{}, [task](const boost::beast::error_code&) {
    task->slot.reset();
    task->keep.reset();
  });
}

void end_session(const std::shared_ptr<SocketTask>& task, std::optional<std::string> reason) {
  task->closed->store(true);
  task->channel->close_receiver();
  if (!reason) {
    close_socket(task);
    return;
  }
  task->farewell = core::json::canonical_text({{"type", "error"}, {"error", *reason}});
  task->socket->text(true);
  task->socket->async_write(boost::asio::buffer(task->farewell),
                            [task](const boost::beast::error_code&, std::size_t) { close_socket(task); });
}

}  // namespace

bool origin_allowed(std::string_view origin, bool test_bind) {
  if (!visible_ascii(origin)) return false;
  if (origin == core::maker_origin) return true;
  return test_bind && (origin.starts_with("https://localhost:") || origin.starts_with("http://127.0.0.1:"));
}

BrowserSession end_at_once() {
  return [](SocketSession, SessionDone done) { done(std::nullopt); };
}

void run_socket(std::shared_ptr<WebSocket> socket, std::shared_ptr<BridgeShared> bridge, const BrowserSession& session,
                std::shared_ptr<void> keep, std::optional<LocalContext> local) {
  if (bridge->connections.fetch_add(1) >= max_live_connections) {
    bridge->connections.fetch_sub(1);
    boost::beast::error_code ignored;
    socket->tcp_socket().close(ignored);
    return;
  }
  auto task = std::make_shared<SocketTask>();
  task->keep = std::move(keep);
  task->socket = std::move(socket);
  task->slot = std::make_shared<LiveSlot>(bridge);
  session({std::move(bridge), task->socket, task->closed, task->channel, std::move(local)},
          [task](std::optional<std::string> reason) { end_session(task, std::move(reason)); });
}

}  // namespace browser_bridge::server
