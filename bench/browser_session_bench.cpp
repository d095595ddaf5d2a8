// Browser sessions over TLS, each beside its floor measured in the same run.
//
// Admission with a kept grant: a fresh connection from the TCP connect to
// "ready" (challenge, "auth", "prove", the key proof), beside a bare TLS
// WebSocket open to a Beast server that does nothing else, plus OpenSSL's
// check of the grant's certificate chain and two ECDSA P-256 verifications
// (the grant's signature and the key proof). Target: ratio at most 1.5.
//
// "activity/touch" on one session: the round trip of the 10th and of the
// 50,000th request, beside a bare WebSocket echo over the same kind of
// connection. Target: at most 1.3, and flat between the two.
//
// Printed: p50 and p95 in microseconds and their ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "bench/chain_floor.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/grants.hpp"
#include "browser-bridge/server/session_driver.hpp"
#include "browser-bridge/server/tls_context.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "core/json/canonical.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace browser_bridge;
using Clock = std::chrono::steady_clock;
using WebSocket = websocket::stream<beast::ssl_stream<net::ip::tcp::socket>>;

constexpr int samples = 200;

double micros_since(Clock::time_point began) {
  return std::chrono::duration<double, std::micro>(Clock::now() - began).count();
}

std::pair<double, double> percentiles(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

// Counts `name`_p50_us and `name`_p95_us; the two.
std::pair<double, double> report(benchmark::State& state, const std::string& name, std::vector<double> times) {
  const auto [p50, p95] = percentiles(std::move(times));
  state.counters[name + "_p50_us"] = p50;
  state.counters[name + "_p95_us"] = p95;
  return {p50, p95};
}

struct Client {
  net::io_context io;
  net::ssl::context tls{net::ssl::context::tls_client};
  WebSocket socket{io, tls};

  explicit Client(std::uint16_t port) {
    beast::get_lowest_layer(socket).connect({net::ip::make_address("127.0.0.1"), port});
    socket.next_layer().handshake(net::ssl::stream_base::client);
    socket.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(beast::http::field::origin, "https://divadi.nl"); }));
    socket.handshake("bridge", "/v1/ws");
  }
  ~Client() {
    beast::error_code ignored;
    socket.close(websocket::close_code::normal, ignored);
  }
  std::string round_trip(const std::string& text) {
    socket.write(net::buffer(text));
    return read();
  }
  std::string read() {
    beast::flat_buffer buffer;
    socket.read(buffer);
    return beast::buffers_to_string(buffer.data());
  }
};

// A Beast TLS WebSocket server that accepts and echoes, on its own thread.
struct EchoServer {
  net::io_context io;
  net::ip::tcp::acceptor acceptor{io, {net::ip::make_address("127.0.0.1"), 0}};
  std::shared_ptr<net::ssl::context> tls;
  std::atomic<bool> stopping{false};
  std::thread thread;

  explicit EchoServer(std::shared_ptr<net::ssl::context> context) : tls(std::move(context)) {
    thread = std::thread([this] {
      for (;;) {
        net::ip::tcp::socket raw(io);
        beast::error_code error;
        acceptor.accept(raw, error);
        if (error || stopping) return;
        raw.set_option(net::ip::tcp::no_delay(true), error);  // as the bridge's own sockets
        WebSocket socket(std::move(raw), *tls);
        socket.next_layer().handshake(net::ssl::stream_base::server, error);
        if (!error) socket.accept(error);
        while (!error) {
          beast::flat_buffer buffer;
          socket.read(buffer, error);
          if (!error) socket.write(buffer.data(), error);
        }
      }
    });
  }
  // Wakes the accept with a connection of its own; every client is gone by now.
  ~EchoServer() {
    stopping = true;
    net::ip::tcp::socket wake(io);
    beast::error_code ignored;
    wake.connect(acceptor.local_endpoint(ignored), ignored);
    thread.join();
  }
  [[nodiscard]] std::uint16_t port() const { return acceptor.local_endpoint().port(); }
};

struct Bench {
  std::shared_ptr<platform::TaskPool> pool = std::make_shared<platform::TaskPool>(2, "bench-bridge");
  testing::LiveBridge live{{"127.0.0.1", 0}, server::browser_session(pool)};
  testing::BrowserKey key;
  server::Identity identity = live.shared().state.lock()->identity;
  server::Grant grant =
      *server::create_grant(identity, testing::browser_id, key.public_key, std::nullopt, true, server::unix_seconds());
  std::uint16_t port = live.port();

  // A fresh connection up to "ready"; the open client and the challenge.
  std::pair<std::unique_ptr<Client>, core::json::Value> admit() {
    auto client = std::make_unique<Client>(port);
    auto challenge = core::json::Value::parse(client->read());
    (void)client->round_trip(core::json::canonical_text({{"type", "auth"}, {"grant", server::grant_to_json(grant)}}));
    const auto proof = *server::sign_with_bridge_key(
        key.pem, server::browser_proof_message(grant.payload, identity.id, challenge["epoch"].get<std::string>(),
                                               challenge["nonce"].get<std::string>()));
    const auto ready = client->round_trip(core::json::canonical_text({{"proof", proof}}));
    benchmark::DoNotOptimize(ready);
    return {std::move(client), std::move(challenge)};
  }
};

void BrowserAdmissionWithKeptGrant(benchmark::State& state) {
  Bench session;
  EchoServer echo(*server::tls_context(session.identity, *session.identity.bundle));
  const auto& bundle = *session.identity.bundle;
  const bench::ChainFloor checks(bundle.root, bundle.intermediate, bundle.certificate, session.live.bridge.key);
  std::vector<double> admissions, floor;
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      auto began = Clock::now();
      { auto admitted = session.admit(); }
      admissions.push_back(micros_since(began));
      (void)platform::test::eventually([&] { return session.live.shared().connections == 0; });
      began = Clock::now();
      {
        Client bare(echo.port());
        checks.run();
        X509* leaf = checks.leaf();
        benchmark::DoNotOptimize(checks.verify_signature(leaf));
        X509_free(leaf);
      }
      floor.push_back(micros_since(began));
    }
  }
  const auto [s50, s95] = report(state, "session", admissions);
  const auto [f50, f95] = report(state, "floor", floor);
  state.counters["ratio_p50"] = s50 / f50;
  state.counters["ratio_p95"] = s95 / f95;
}
BENCHMARK(BrowserAdmissionWithKeptGrant)->Iterations(1)->Unit(benchmark::kMillisecond);

void ActivityTouchRoundTrips(benchmark::State& state) {
  Bench session;
  EchoServer echo(*server::tls_context(session.identity, *session.identity.bundle));
  Client bare(echo.port());
  auto [client, challenge] = session.admit();
  std::uint64_t seq = 0;
  const auto touch = [&, &client = client, &challenge = challenge] {
    ++seq;
    char id[33];
    std::snprintf(id, sizeof id, "%032llx", static_cast<unsigned long long>(seq));
    const auto text = core::json::canonical_text({{"seq", seq},
                                                  {"epoch", challenge["epoch"]},
                                                  {"id", id},
                                                  {"path", "activity/touch"},
                                                  {"body", core::json::Value::object()}});
    const auto began = Clock::now();
    benchmark::DoNotOptimize(client->round_trip(text));
    return std::pair(micros_since(began), text);
  };
  const auto echo_time = [&](const std::string& text) {
    const auto began = Clock::now();
    benchmark::DoNotOptimize(bare.round_trip(text));
    return micros_since(began);
  };
  std::vector<double> early, late, floor;
  for (auto _ : state) {
    // Each sample is a session's 10th request: the first nine go before it.
    for (int i = 0; i < samples; ++i) {
      client.reset();
      (void)platform::test::eventually([&] { return session.live.shared().connections == 0; });
      auto fresh = session.admit();
      client = std::move(fresh.first);
      challenge = std::move(fresh.second);
      seq = 0;
      for (int n = 1; n < 10; ++n) (void)touch();
      const auto [time, text] = touch();
      early.push_back(time);
      floor.push_back(echo_time(text));
    }
    while (seq < 50'000 - samples) (void)touch();
    for (int i = 0; i < samples; ++i) late.push_back(touch().first);
  }
  const auto [e50, e95] = report(state, "touch10", early);
  const auto [l50, l95] = report(state, "touch50k", late);
  const auto [f50, f95] = report(state, "echo", floor);
  state.counters["ratio10_p50"] = e50 / f50;
  state.counters["ratio10_p95"] = e95 / f95;
  state.counters["ratio50k_p50"] = l50 / f50;
  state.counters["ratio50k_p95"] = l95 / f95;
}
BENCHMARK(ActivityTouchRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
