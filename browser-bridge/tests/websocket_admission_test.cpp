#include "browser-bridge/server/websocket_admission.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/websocket_transport.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "browser-bridge/tests/silent_browser.hpp"

namespace browser_bridge::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Which pages may open a connection, with and without a test bind address.
TEST(WebSocketAdmission, OriginTable) {
  struct Case {
    const char* origin;
    bool normal;
    bool test;
  };
  const Case cases[] = {
      {"https://divadi.nl", true, true},
      {"https://divadi.nl/", false, false},
      {"https://divadi.nl:443", false, false},
      {"http://divadi.nl", false, false},
      {"https://localhost:5173", false, true},
      {"http://localhost:5173", false, false},
      {"http://127.0.0.1:8080", false, true},
      {"https://127.0.0.1:8080", false, false},
      {"http://127.0.0.1", false, false},
      {"https://divadi.nl\x7f", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(origin_allowed(c.origin, false), c.normal) << c.origin;
    EXPECT_EQ(origin_allowed(c.origin, true), c.test) << c.origin;
  }
  EXPECT_FALSE(origin_allowed("https://localhost:\xc3\xa9", true));
}

// A browser's side of `/v1/ws`: the TLS connection, the upgrade with an
// origin, and what it then reads.
struct Browser {
  net::io_context io;
  net::ssl::context tls{net::ssl::context::tls_client};
  websocket::stream<beast::ssl_stream<net::ip::tcp::socket>> socket{io, tls};
  websocket::response_type response;

  beast::error_code open(std::uint16_t port, std::optional<std::string> origin) {
    beast::get_lowest_layer(socket).connect({net::ip::make_address("127.0.0.1"), port});
    socket.next_layer().handshake(net::ssl::stream_base::client);
    socket.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (origin) request.set(beast::http::field::origin, *origin);
    }));
    beast::error_code error;
    socket.handshake(response, "bridge", "/v1/ws", error);
    return error;
  }
  // The next message, or the error that ended the connection.
  std::pair<std::string, beast::error_code> read() {
    beast::flat_buffer buffer;
    beast::error_code error;
    socket.read(buffer, error);
    return {beast::buffers_to_string(buffer.data()), error};
  }
};

// Refusals look the same whatever their cause; an admitted connection with
// a session that ends normally gets only a Close frame without a code.
TEST(WebSocketAdmission, RefusedOrAdmitted) {
  testing::LiveBridge live;
  const auto port = live.port();
  for (const std::optional<std::string>& origin :
       {std::optional<std::string>(), std::optional<std::string>("https://x")}) {
    Browser refused;
    EXPECT_EQ(refused.open(port, origin), websocket::error::upgrade_declined);
    EXPECT_EQ(refused.response.result_int(), 403);
    EXPECT_EQ(refused.response.body(), "Koppeling niet toegestaan");
  }
  Browser admitted;
  ASSERT_FALSE(admitted.open(port, "https://divadi.nl"));
  const auto [message, error] = admitted.read();
  EXPECT_EQ(error, websocket::error::closed);
  EXPECT_EQ(message, "");
  EXPECT_EQ(admitted.socket.reason().code, websocket::close_code::none);
  EXPECT_TRUE(platform::test::eventually([&] { return live.shared().connections == 0; }));
}

// With 16 live connections the next is refused; one fewer and it is
// admitted. A session that ends with a reason sends it before closing, and
// every slot comes back.
TEST(WebSocketAdmission, SixteenAtOnceAndTheFarewell) {
  // The sessions wait until the test ends one, on the server's thread.
  struct Held {
    std::mutex mutex;
    std::vector<std::pair<SocketSession, SessionDone>> sessions;
  };
  auto held = std::make_shared<Held>();
  const auto held_count = [held] {
    std::lock_guard lock(held->mutex);
    return held->sessions.size();
  };
  testing::LiveBridge live({"127.0.0.1", 0}, [held](SocketSession session, SessionDone done) {
    std::lock_guard lock(held->mutex);
    held->sessions.emplace_back(std::move(session), std::move(done));
  });
  const auto port = live.port();
  std::vector<std::unique_ptr<Browser>> browsers;
  for (int i = 0; i < 16; ++i) {
    browsers.push_back(std::make_unique<Browser>());
    ASSERT_FALSE(browsers.back()->open(port, "https://divadi.nl")) << i;
  }
  ASSERT_TRUE(platform::test::eventually([&] { return live.shared().connections == 16; }));
  Browser seventeenth;
  EXPECT_EQ(seventeenth.open(port, "https://divadi.nl"), websocket::error::upgrade_declined);
  EXPECT_EQ(seventeenth.response.result_int(), 403);

  ASSERT_TRUE(platform::test::eventually([&] { return held_count() == 16; }));
  // Taken under the lock: the server's thread adds to `sessions` when the
  // next connection comes.
  const auto server_thread = [&] {
    std::lock_guard lock(held->mutex);
    const auto& first = held->sessions[0];
    net::post(first.first.socket->get_executor(),
              [done = first.second] { done("Webkoppeling is gestopt of ingetrokken"); });
    return first.first.socket->get_executor();
  }();
  const auto [farewell, error] = browsers[0]->read();
  EXPECT_FALSE(error);
  EXPECT_EQ(farewell, R"({"error":"Webkoppeling is gestopt of ingetrokken","type":"error"})");
  EXPECT_EQ(browsers[0]->read().second, websocket::error::closed);
  ASSERT_TRUE(platform::test::eventually([&] { return live.shared().connections == 15; }));
  Browser next;
  EXPECT_FALSE(next.open(port, "https://divadi.nl"));
  // Its session may start after the browser saw the upgrade.
  EXPECT_TRUE(platform::test::eventually([&] { return held_count() == 17; }));
  // The held sessions keep their connections, and through them the handler
  // that holds `held`: let go of them on the server's thread, or the cycle
  // outlives the bridge.
  net::post(server_thread, [held] {
    std::lock_guard lock(held->mutex);
    held->sessions.clear();
  });
  EXPECT_TRUE(platform::test::eventually([&] { return held_count() == 0; }));
}

using TlsSilentBrowser = testing::SilentBrowser<beast::ssl_stream<net::ip::tcp::socket>>;

// Upgraded on `/v1/ws` from the maker's site, and reading.
std::unique_ptr<TlsSilentBrowser> silent_browser(net::io_context& io, net::ssl::context& tls, std::uint16_t port) {
  auto browser = std::make_unique<TlsSilentBrowser>(io, tls);
  beast::get_lowest_layer(browser->stream).connect({net::ip::make_address("127.0.0.1"), port});
  browser->stream.handshake(net::ssl::stream_base::client);
  EXPECT_EQ(browser->upgrade("/v1/ws",
                             {{beast::http::field::host, "bridge"}, {beast::http::field::origin, "https://divadi.nl"}}),
            101u);
  browser->read_to_end();
  return browser;
}

const std::string close_frame("\x88\x00", 2);

// A browser that never answers, whose session ends as an expired wait ends
// it: with the transport's read still waiting. It gets the reason and the
// Close frame, and then the bridge drops it.
TEST(WebSocketAdmission, SilentBrowserIsDropped) {
  testing::LiveBridge live({"127.0.0.1", 0}, [](SocketSession session, SessionDone done) {
    std::make_shared<WebSocketTransport>(session.socket)->start();
    done(std::string(messages::socket_timed_out));
  });
  net::io_context io;
  net::ssl::context tls{net::ssl::context::tls_client};
  const auto browser = silent_browser(io, tls, live.port());
  io.run_for(testing::silent_patience);
  ASSERT_TRUE(browser->ended) << "still connected";
  const std::string farewell = R"({"error":"Webverbinding verlopen","type":"error"})";
  EXPECT_EQ(browser->received, "\x81" + std::string(1, static_cast<char>(farewell.size())) + farewell + close_frame);
  EXPECT_LT(browser->after_close(browser->ended_at), testing::close_bound)
      << "dropped only after the handshake's limit";
  ASSERT_TRUE(platform::test::eventually([&] { return live.shared().connections == 0; }));
  EXPECT_LT(browser->after_close(std::chrono::steady_clock::now()), testing::close_bound) << "slot back too late";
}

// Sixteen silent browsers take every slot, but only for as long as their
// closing handshakes may last; once they are dropped the next browser is
// admitted.
TEST(WebSocketAdmission, SixteenSilentBrowsersLetGo) {
  testing::LiveBridge live;
  const auto port = live.port();
  net::io_context io;
  net::ssl::context tls{net::ssl::context::tls_client};
  std::vector<std::unique_ptr<TlsSilentBrowser>> silent;
  for (int i = 0; i < 16; ++i) silent.push_back(silent_browser(io, tls, port));
  io.run_for(testing::silent_patience);
  for (std::size_t i = 0; i < silent.size(); ++i) {
    EXPECT_TRUE(silent[i]->ended) << i << " still connected";
    EXPECT_EQ(silent[i]->received, close_frame) << i;
    EXPECT_LT(silent[i]->after_close(silent[i]->ended_at), testing::close_bound) << i << " dropped too late";
  }
  ASSERT_TRUE(platform::test::eventually([&] { return live.shared().connections == 0; }));
  const auto& last_closed =
      *std::ranges::max_element(silent, {}, [](const auto& browser) { return browser->close_came; });
  EXPECT_LT(last_closed->after_close(std::chrono::steady_clock::now()), testing::close_bound) << "slots back too late";
  Browser next;
  EXPECT_FALSE(next.open(port, "https://divadi.nl"));
}

}  // namespace
}  // namespace browser_bridge::server
