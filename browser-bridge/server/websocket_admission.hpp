#pragma once
// `/v1/ws`: which pages may open a browser connection, how many may be
// live at once, and the socket task that owns one admitted connection from
// its upgrade to its last frame.
//
// The count of live connections (`BridgeShared::connections`) is reserved by
// the socket task's own atomic raise, not by the route's early look, so two
// upgrades that pass the route together never leave more than 16 running.
// A slot is given back however the task ends, also when the server's
// runtime drops it.
//
// Threads: the HTTPS server's one thread; the closed flag may be read from
// any thread.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/server/any_websocket.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/stream/stream_channel.hpp"
#include "browser-bridge/server/session_engine.hpp"

namespace browser_bridge::server {

using WebSocket = AnyWebSocket;

inline constexpr std::uint32_t max_live_connections = 16;
inline constexpr std::size_t max_websocket_message = 7'340'032;

// The maker's site exactly; with a test bind address also any
// "https://localhost:" or "http://127.0.0.1:" origin. Only visible ASCII
// (and tab) counts as an origin at all.
[[nodiscard]] bool origin_allowed(std::string_view origin, bool test_bind);

// What the browser session gets of its connection.
struct SocketSession {
  std::shared_ptr<BridgeShared> bridge;
  std::shared_ptr<WebSocket> socket;
  std::shared_ptr<std::atomic<bool>> closed;  // set once the session has ended
  // The assistant's events for this connection; its receiving end closes
  // with the session.
  std::shared_ptr<stream::StreamChannel> channel;
  std::optional<LocalContext> local;  // a browser on this computer, signed in
};

// The browser session on an admitted connection. It runs as tasks of the
// server's thread and calls `done` once, with the Dutch reason it ended for,
// or none when it ended normally.
using SessionDone = std::function<void(std::optional<std::string> reason)>;
using BrowserSession = std::function<void(SocketSession session, SessionDone done)>;

// A session that ends at once, normally: the connection closes cleanly.
[[nodiscard]] BrowserSession end_at_once();

// Owns `socket`, already upgraded: takes a slot of the 16 (or drops the
// connection silently when they are taken meanwhile), runs `session`, then
// sets the closed flag and closes the stream channel's receiving end, which
// fails every stream send from then on,
// sends {"type":"error","error":reason} when it ended with one, closes with
// a Close frame without a status code, waits a few seconds at most for the
// browser's, and gives the slot back. `keep` is
// held until then: whatever of the caller's the connection needs. `local`
// goes to the session as it is.
void run_socket(std::shared_ptr<WebSocket> socket, std::shared_ptr<BridgeShared> bridge, const BrowserSession& session,
                std::shared_ptr<void> keep = nullptr, std::optional<LocalContext> local = std::nullopt);

}  // namespace browser_bridge::server
