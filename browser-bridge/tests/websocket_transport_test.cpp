/*
 * Runs WebSocketTransport against a real TLS WebSocket client and checks which outcome each kind
 * of frame, fault or expired wait produces. Link starts a bridge and connects the client to it; on
 * the bridge's side receive_loop writes each outcome into a Seen. A test sends through the client,
 * then compares what the bridge saw, in order, with what the client can read back. Both sides
 * share the Seen, so its mutex guards each access.
 */
#include "browser-bridge/server/websocket_transport.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/tests/live_bridge.hpp"

namespace browser_bridge::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// What the bridge's side saw: each receive's value or reason, in order.
struct Seen {
  std::mutex mutex;
  std::vector<std::string> outcomes;
  void add(std::string text) {
    std::lock_guard held(mutex);
    outcomes.push_back(std::move(text));
  }
  std::vector<std::string> get() {
    std::lock_guard held(mutex);
    return outcomes;
  }
};

// A session that receives until the connection is closed, then sends once.
// Each value it gets is acknowledged, so the browser has something to read.
void receive_loop(std::shared_ptr<WebSocketTransport> transport, std::shared_ptr<Seen> seen, SessionDone done,
                  std::uint64_t limit) {
  // The lambda copies both shared pointers, which keeps the transport and the list alive while a
  // receive is pending.
  transport->receive_json(limit, [=](core::Result<core::json::Value> got) {
    // Only the first 64 characters of the dumped value are kept, so SizeLimit compares an opening
    // quote and 63 letters.
    seen->add(got ? got->dump().substr(0, 64) : got.error().message);
    if (got) {
      return transport->send_json({{"seen", true}}, [=](core::Result<void>) {
        receive_loop(transport, seen, done, limit);
      });
    }
    // Every failure but socket_closed starts a new receive, so a test also sees what follows a
    // timeout, a wrong frame or damage.
    if (got.error().message != messages::socket_closed) return receive_loop(transport, seen, done, limit);
    // The connection is closed by now; this send records how the transport answers a late one, the
    // third outcome in the closing tests.
    transport->send_json({{"type", "x"}}, [=](core::Result<void> sent) {
      seen->add(sent ? "sent" : "send: " + sent.error().message);
      done(std::nullopt);
    });
  });
}

struct Link {
  // Must stay above `live`: members are initialised in order of declaration, and the session
  // handler copies this pointer while `live` is built.
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  testing::LiveBridge live;
  net::io_context io;
  net::ssl::context tls{net::ssl::context::tls_client};
  websocket::stream<beast::ssl_stream<net::ip::tcp::socket>> socket{io, tls};
  int pongs = 0;

  // Port 0 lets the system choose a free port, which live.port() then reports to the client.
  explicit Link(std::uint64_t limit = 45)
      : live({"127.0.0.1", 0}, [seen = seen, limit](SocketSession session, SessionDone done) {
          auto transport = std::make_shared<WebSocketTransport>(session.socket);
          transport->start();
          transport->send_json({{"type", "hello"}, {"ok", true}, {"id", "\xc3\xa9"}}, [](core::Result<void>) {});
          receive_loop(transport, seen, std::move(done), limit);
        }) {
    beast::get_lowest_layer(socket).connect({net::ip::make_address("127.0.0.1"), live.port()});
    socket.next_layer().handshake(net::ssl::stream_base::client);
    // Has to be set before the WebSocket handshake, because the decorator edits the upgrade
    // request which that handshake sends.
    socket.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(beast::http::field::origin, "https://divadi.nl"); }));
    socket.handshake("bridge", "/v1/ws");
    // Beast calls this from within its reads, so a pong is counted only once the test reads.
    socket.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::pong) ++pongs;
    });
    // Takes the greeting off the stream, so a test's first read gets the answer to its own
    // message. The members were given as type, ok, id and arrive sorted by key.
    EXPECT_EQ(read(), R"({"id":"é","ok":true,"type":"hello"})");
  }

  std::string read() {
    beast::flat_buffer buffer;
    beast::error_code error;
    socket.read(buffer, error);
    return error ? "error" : beast::buffers_to_string(buffer.data());
  }
  void text(std::string_view payload) {
    // Set on each call, since binary(true) from an earlier step would otherwise stay in force.
    socket.text(true);
    socket.write(net::buffer(payload));
  }
  // Waits until the bridge has seen `count` outcomes.
  std::vector<std::string> outcomes(std::size_t count) {
    EXPECT_TRUE(platform::test::eventually([&] { return seen->get().size() >= count; }));
    return seen->get();
  }
};

const std::string closed(messages::socket_closed);
const std::string damaged(messages::socket_damaged);
const std::string not_text(messages::text_messages_only);
const std::string invalid(messages::message_invalid);

TEST(WebSocketTransport, TextIsOneJsonValue) {
  Link link;
  // The three invalid texts do not end the connection: the sixth message still arrives after them.
  for (const char* text : {" {\"b\":1,\"a\":2}\n", "42", "[1] x", "", "{", "\"\xc3\xa9\""}) link.text(text);
  EXPECT_EQ(link.outcomes(6),
            (std::vector<std::string>{R"({"a":2,"b":1})", "42", invalid, invalid, invalid, "\"\xc3\xa9\""}));
}

// Binary, ping and pong each end a wait; the ping is still answered and
// nothing after them is lost.
TEST(WebSocketTransport, OnlyTextCounts) {
  Link link;
  link.socket.binary(true);
  link.socket.write(net::buffer(std::string("{}")));
  link.socket.ping({});
  link.text("1");
  link.socket.pong({});
  link.text("2");
  EXPECT_EQ(link.outcomes(5), (std::vector<std::string>{not_text, not_text, "1", not_text, "2"}));
  // The pong to our ping comes before the answer to "1".
  EXPECT_EQ(link.read(), R"({"seen":true})");
  // Checked after the read above, which is what processes the pong.
  EXPECT_EQ(link.pongs, 1);
}

TEST(WebSocketTransport, CloseThenClosed) {
  Link link;
  // The close frame itself ends one wait as not_text; the next receive then reports closed.
  link.socket.close({});
  EXPECT_EQ(link.outcomes(3), (std::vector<std::string>{not_text, closed, "send: " + closed}));
}

TEST(WebSocketTransport, BadUtf8IsDamage) {
  Link link;
  link.text("\"\xff\"");
  EXPECT_EQ(link.read(), "error");  // the layer's close frame, answered
  EXPECT_EQ(link.outcomes(3), (std::vector<std::string>{damaged, closed, "send: " + closed}));
}

TEST(WebSocketTransport, DroppedLinkIsDamageThenClosed) {
  Link link;
  // Drops the TCP connection with no close frame, so the first outcome is damage rather than
  // closed.
  beast::get_lowest_layer(link.socket).close();
  EXPECT_EQ(link.outcomes(3), (std::vector<std::string>{damaged, closed, "send: " + closed}));
}

TEST(WebSocketTransport, SizeLimit) {
  // Builds a JSON string of exactly `bytes` bytes, quotes included: 5 gives three letters. Needs
  // at least 2, or the unsigned subtraction wraps.
  const auto json_text = [](std::size_t bytes) { return "\"" + std::string(bytes - 2, 'x') + "\""; };
  {
    Link link;
    link.text(json_text(max_websocket_message));
    EXPECT_EQ(link.read(), R"({"seen":true})");
    EXPECT_EQ(link.outcomes(1)[0], "\"" + std::string(63, 'x'));
  }
  // Once as several frames of one message, once as a single frame: the limit must hold for the
  // message as a whole.
  for (const bool fragmented : {true, false}) {
    Link link;
    link.socket.auto_fragment(fragmented);
    link.socket.write_buffer_bytes(64 * 1024);
    beast::error_code ignored;
    link.socket.text(true);
    // The bridge may close while the client is still writing, so a write error here is no failure.
    link.socket.write(net::buffer(json_text(max_websocket_message + 1)), ignored);
    EXPECT_EQ(link.read(), "error");
    EXPECT_EQ(link.outcomes(1)[0], damaged) << fragmented;
  }
}

TEST(WebSocketTransport, WaitRunsOut) {
  Link link(1);
  EXPECT_EQ(link.outcomes(1)[0], std::string(messages::socket_timed_out));
  // A timeout leaves the connection usable. The text must arrive before the next wait runs out, or
  // index 1 would hold a second timeout.
  link.text("3");
  EXPECT_EQ(link.read(), R"({"seen":true})");
  EXPECT_EQ(link.outcomes(2)[1], "3");
}

}  // namespace
}  // namespace browser_bridge::server
