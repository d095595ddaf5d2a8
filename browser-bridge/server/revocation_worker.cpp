/*
 * Fetches the revocation list of one discovered peer over HTTPS and hands it to
 * `merge_revocations`, again and again until the bridge is gone or closed. `pull_revocations`
 * copies the configuration, picks a peer, and passes the answer from `fetch` through
 * `read_answer`. `fetch` runs its asynchronous steps on a private `io_context` on the calling
 * thread, so it blocks like a plain call yet still notices the bridge closing.
 */
#include "browser-bridge/server/revocation_worker.hpp"

#include <openssl/ssl.h>

#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/revocation_merge.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::server {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace beast_http = beast::http;
using tcp = net::ip::tcp;

struct Answer {
  unsigned status = 0;
  std::string body;
};

// How often a pull looks at the bridge's closing while it waits for its peer.
constexpr auto closing_check = std::chrono::milliseconds(50);

// Runs the pull's handlers until they are done, or drops them when the
// bridge closes meanwhile (false).
bool run_unless_closing(net::io_context& io, const platform::StopDescriptor& closing) {
  // The context stops by itself once no handler is left to run or wait for. Until then each turn
  // runs for at most 50 ms, so a closing is noticed within about that time even when the peer
  // stays silent.
  while (!io.stopped()) {
    io.run_for(closing_check);
    if (closing.raised()) return false;
  }
  return true;
}

// GET /v1/revocations of `peer`: its first address, its host for SNI and
// the certificate check against `root` alone.
core::Result<Answer> fetch(const BridgeEndpoint& peer, const std::string& root,
                           const platform::StopDescriptor& closing) {
  net::ssl::context tls(net::ssl::context::tls_client);
  boost::system::error_code error;
  // No default certificate paths are loaded, so the system's own authorities do not count here.
  tls.add_certificate_authority(net::buffer(root), error);
  if (error) return core::fail(messages::bridge_client_missing);
  tls.set_verify_mode(net::ssl::verify_peer);
  // Declared before the stream that uses it, and so destroyed after it. The handlers below capture
  // locals by reference, which holds because they run only inside `run_unless_closing`, before
  // this function returns.
  net::io_context io;
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  if (!SSL_set_tlsext_host_name(stream.native_handle(), peer.host.c_str()))
    return core::fail(messages::bridge_client_missing);
  stream.set_verify_callback(net::ssl::host_name_verification(peer.host));
  // Needs at least one address; `peer_bridges` leaves out peers without any.
  const auto& a = peer.addresses.front();
  const tcp::endpoint address(net::ip::address_v4({a[0], a[1], a[2], a[3]}), peer.port);

  beast_http::request<beast_http::empty_body> request(beast_http::verb::get, "/v1/revocations", 11);
  request.set(beast_http::field::host, peer.host + ":" + std::to_string(peer.port));
  beast::flat_buffer buffer;
  beast_http::response_parser<beast_http::string_body> parser;
  parser.body_limit(max_store_bytes);
  std::optional<std::string> failure;
  const auto fail = [&](std::string_view text) { failure = std::string(text); };

  auto& lowest = beast::get_lowest_layer(stream);
  lowest.expires_after(std::chrono::seconds(2));
  // Each step starts the next one only on success. A failing step records its message and starts
  // nothing more, so the context runs out of work and the wait below ends.
  lowest.async_connect(address, [&](const beast::error_code& e) {
    if (e) return fail(messages::other_bridge_offline);
    // Replaces the connect limit. This one deadline covers handshake, request and answer together,
    // since no later step renews it.
    lowest.expires_after(std::chrono::seconds(3));
    stream.async_handshake(net::ssl::stream_base::client, [&](const beast::error_code& e) {
      if (e) return fail(messages::other_bridge_offline);
      beast_http::async_write(stream, request, [&](const beast::error_code& e, std::size_t) {
        if (e) return fail(messages::other_bridge_offline);
        beast_http::async_read(stream, buffer, parser, [&](const beast::error_code& e, std::size_t) {
          if (e == beast_http::error::body_limit) return fail(messages::revocations_too_large);
          // Once the header has been read the peer evidently answered, so a failure after that
          // counts as an interrupted transfer and not as an offline peer.
          if (e)
            return fail(parser.is_header_done() ? messages::revocations_interrupted : messages::other_bridge_offline);
        });
      });
    });
  });
  if (!run_unless_closing(io, closing)) return core::fail(messages::other_bridge_offline);
  if (failure) return core::fail(*failure);
  return Answer{parser.get().result_int(), std::move(parser.get().body())};
}

core::Result<std::vector<Revocation>> read_answer(const std::string& body) {
  const auto document = core::json::read_document(body, max_store_bytes);
  if (!document) return core::fail(messages::revocations_invalid);
  const auto& value = document->value;
  // Stands in when the answer is no object or has no `revoked` member. It is static so that the
  // reference `revoked` can bind to it without a copy. For a non-object, `member` is the end
  // iterator and is not dereferenced.
  static const core::json::Value none;
  const auto member = value.is_object() ? value.find("revoked") : value.end();
  const auto& revoked = value.is_object() && member != value.end() ? *member : none;
  auto list = read_revocations(revoked, &document->notes);
  if (!list) return core::fail(messages::revocations_invalid);
  return std::move(list).value();
}

}  // namespace

// Needs `identity.bundle` to be set. The id comparison leaves out this bridge's own entry.
std::vector<BridgeEndpoint> peer_bridges(const std::map<std::string, BridgeEndpoint>& table, const Config& config) {
  std::vector<BridgeEndpoint> peers;
  const auto& identity = config.identity;
  for (const auto& [key, entry] : table)
    if (entry.id != identity.id && entry.service == identity.service && entry.root == identity.bundle->root_hash &&
        entry.namespace_ == identity.bundle->namespace_ && !entry.addresses.empty())
      peers.push_back(entry);
  return peers;
}

core::Result<void> pull_revocations(BridgeShared& bridge, std::uint64_t& picks) {
  Config config;
  {
    CORE_TRY(auto state, lock_state(bridge.state));
    config = *state;
  }
  if (!config.enabled || !config.identity.bundle) return {};
  std::vector<BridgeEndpoint> peers;
  {
    // The state lock is already released here, so the two locks are not held together, and neither
    // is held during the network exchange.
    CORE_TRY(auto table, lock_state(bridge.discovery));
    peers = peer_bridges(*table, config);
  }
  if (peers.empty()) return {};
  // Counted before the exchange, so a peer that fails is not asked again first when there are
  // others. With three peers and `picks` starting at 0, the pulls use indexes 1, 2, 0, 1; with one
  // peer the index is 0 each time.
  ++picks;
  const auto& peer = peers[picks % peers.size()];
  if (!parse_certificate_pem(config.identity.bundle->root)) return core::fail(messages::authority_invalid);
  CORE_TRY(const auto answer, fetch(peer, config.identity.bundle->root, *bridge.closing));
  // Another status ends the pull quietly as a success, without reading the body.
  if (answer.status < 200 || answer.status > 299) return {};
  CORE_TRY(auto list, read_answer(answer.body));
  return merge_revocations(bridge, std::move(list));
}

void run_revocation_worker(std::weak_ptr<BridgeShared> weak) {
  // Lives as long as the worker, so the turn among the peers carries on from pass to pass.
  std::uint64_t picks = 0;
  for (;;) {
    {
      const auto bridge = weak.lock();
      if (bridge == nullptr) return;
      if (bridge->sleeping) {
        rest_between_passes(weak, std::chrono::seconds(1));
        continue;
      }
      if (bridge->closed) return;
      (void)pull_revocations(*bridge, picks);
    }
    // The strong reference ended with the block above, so this rest does not keep the bridge
    // alive.
    rest_between_passes(weak, std::chrono::seconds(2));
  }
}

}  // namespace browser_bridge::server
