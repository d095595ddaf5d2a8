#pragma once
// A browser's side of a live bridge's `/v1/ws`, blocking: the TLS
// connection and upgrade from the maker's site, one text frame at a time,
// and the sign-in with a kept grant up to "ready".

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/grants.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::testing {

class SessionClient {
 public:
  explicit SessionClient(std::uint16_t port) {
    namespace net = boost::asio;
    namespace websocket = boost::beast::websocket;
    boost::beast::get_lowest_layer(socket_).connect({net::ip::make_address("127.0.0.1"), port});
    socket_.next_layer().handshake(net::ssl::stream_base::client);
    socket_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
      request.set(boost::beast::http::field::origin, "https://divadi.nl");
    }));
    socket_.handshake("bridge", "/v1/ws");
  }
  SessionClient(const SessionClient&) = delete;
  SessionClient& operator=(const SessionClient&) = delete;
  ~SessionClient() {
    boost::beast::error_code ignored;
    socket_.close(boost::beast::websocket::close_code::normal, ignored);
  }

  void write(const std::string& text) { socket_.write(boost::asio::buffer(text)); }
  std::string read() {
    boost::beast::flat_buffer buffer;
    socket_.read(buffer);
    return boost::beast::buffers_to_string(buffer.data());
  }
  // The next message, or none once the connection has ended.
  std::optional<std::string> try_read() {
    boost::beast::flat_buffer buffer;
    boost::beast::error_code error;
    socket_.read(buffer, error);
    if (error) return std::nullopt;
    return boost::beast::buffers_to_string(buffer.data());
  }
  std::string round_trip(const std::string& text) {
    write(text);
    return read();
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ssl::context tls_{boost::asio::ssl::context::tls_client};
  boost::beast::websocket::stream<boost::beast::ssl_stream<boost::asio::ip::tcp::socket>> socket_{io_, tls_};
};

// A browser that holds a grant of `identity`'s bridge.
struct GrantedBrowser {
  server::Identity identity;
  std::uint64_t now;
  BrowserKey key;
  server::Grant grant = *server::create_grant(identity, browser_id, key.public_key, std::nullopt, true, now);
  std::string epoch;
  std::uint64_t seq = 0;

  // A fresh connection up to "ready", which is taken.
  std::unique_ptr<SessionClient> admit(std::uint16_t port) {
    auto client = std::make_unique<SessionClient>(port);
    const auto challenge = core::json::Value::parse(client->read());
    (void)client->round_trip(core::json::canonical_text({{"type", "auth"}, {"grant", server::grant_to_json(grant)}}));
    epoch = challenge["epoch"].get<std::string>();
    const auto proof = *server::sign_with_bridge_key(
        key.pem,
        server::browser_proof_message(grant.payload, identity.id, epoch, challenge["nonce"].get<std::string>()));
    const auto ready = client->round_trip(core::json::canonical_text({{"proof", proof}}));
    if (ready.find(R"("type":"ready")") == std::string::npos) return nullptr;
    seq = 0;
    return client;
  }

  // The next request of the session, with the n-th id.
  std::string request(std::string_view path) {
    ++seq;
    return core::json::canonical_text(
        {{"seq", seq}, {"epoch", epoch}, {"id", nth_id(seq)}, {"path", path}, {"body", core::json::Value::object()}});
  }
};

}  // namespace browser_bridge::testing
