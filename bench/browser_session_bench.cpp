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
// A WebSocket upgrade to its first frame: a fresh connection from the TCP
// connect to the session's challenge, beside a fresh connection to the bare
// echo up to its first frame back. A routed answer on an open session (the
// fake hooks' route) beside the echo of the same request. Target: at most
// 2 for both.
//
// Printed: p50 and p95 in microseconds and their ratios. Beside an echo
// floor, echo_shared_cpu: the share of its samples in which the echo's
// thread answered on the processor the client then read on. A blocking
// echo and its client often settle on one processor, where each hand-over
// is a switch between two threads instead of the wake-up of a sleeping
// processor, which on a virtual machine costs tens of microseconds; the
// bridge's answer passes three threads and gets that only by chance. The
// runs with a fast floor show a share near 1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sched.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "bench/chain_floor.hpp"
#include "browser-bridge/server/session_driver.hpp"
#include "browser-bridge/server/tls_context.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "browser-bridge/tests/session_client.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using namespace browser_bridge;
using Clock = std::chrono::steady_clock;
using WebSocket = websocket::stream<beast::ssl_stream<net::ip::tcp::socket>>;
using testing::SessionClient;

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

// Counts `name`_p50 and `name`_p95: the measured percentiles over the floor's.
void ratios(benchmark::State& state, const std::string& name, std::pair<double, double> measured,
            std::pair<double, double> floor) {
  state.counters[name + "_p50"] = measured.first / floor.first;
  state.counters[name + "_p95"] = measured.second / floor.second;
}

// A Beast TLS WebSocket server that accepts and echoes, on its own thread.
struct EchoServer {
  net::io_context io;
  net::ip::tcp::acceptor acceptor{io, {net::ip::make_address("127.0.0.1"), 0}};
  std::shared_ptr<net::ssl::context> tls;
  std::atomic<bool> stopping{false};
  std::atomic<int> answered_on{-1};  // the processor of the last answer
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
          answered_on = sched_getcpu();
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

// Echo round trips, each timed, and how many were answered on the
// client's own processor.
struct EchoSamples {
  EchoServer& server;
  SessionClient client{server.port()};
  std::vector<double> times;
  int shared_cpu = 0;

  void take(const std::string& text) {
    const auto began = Clock::now();
    benchmark::DoNotOptimize(client.round_trip(text));
    times.push_back(micros_since(began));
    if (server.answered_on == sched_getcpu()) ++shared_cpu;
  }
  // Counts echo_p50_us, echo_p95_us and echo_shared_cpu; the two.
  std::pair<double, double> report(benchmark::State& state) {
    state.counters["echo_shared_cpu"] = static_cast<double>(shared_cpu) / static_cast<double>(times.size());
    return ::report(state, "echo", times);
  }
};

struct Bench {
  std::shared_ptr<platform::TaskPool> pool = std::make_shared<platform::TaskPool>(2, "bench-bridge");
  testing::LiveBridge live{{"127.0.0.1", 0}, server::browser_session(pool)};
  testing::GrantedBrowser browser{live.shared().state.lock()->identity, server::unix_seconds()};
  server::Identity& identity = browser.identity;
  std::uint16_t port = live.port();
  EchoServer echo{*server::tls_context(identity, *identity.bundle)};

  std::unique_ptr<testing::SessionClient> admit() { return browser.admit(port); }
};

void BrowserAdmissionWithKeptGrant(benchmark::State& state) {
  Bench session;
  auto& echo = session.echo;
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
        SessionClient bare(echo.port());
        checks.run();
        X509* leaf = checks.leaf();
        benchmark::DoNotOptimize(checks.verify_signature(leaf));
        X509_free(leaf);
      }
      floor.push_back(micros_since(began));
    }
  }
  ratios(state, "ratio", report(state, "session", admissions), report(state, "floor", floor));
}
BENCHMARK(BrowserAdmissionWithKeptGrant)->Iterations(1)->Unit(benchmark::kMillisecond);

void ActivityTouchRoundTrips(benchmark::State& state) {
  Bench session;
  EchoSamples floor{session.echo};
  auto client = session.admit();
  const auto touch = [&] {
    const auto text = session.browser.request("activity/touch");
    const auto began = Clock::now();
    benchmark::DoNotOptimize(client->round_trip(text));
    return std::pair(micros_since(began), text);
  };
  std::vector<double> early, late;
  for (auto _ : state) {
    // Each sample is a session's 10th request: the first nine go before it.
    for (int i = 0; i < samples; ++i) {
      client.reset();
      (void)platform::test::eventually([&] { return session.live.shared().connections == 0; });
      client = session.admit();
      for (int n = 1; n < 10; ++n) (void)touch();
      const auto [time, text] = touch();
      early.push_back(time);
      floor.take(text);
    }
    while (session.browser.seq < 50'000 - samples) (void)touch();
    for (int i = 0; i < samples; ++i) late.push_back(touch().first);
  }
  const auto echo_times = floor.report(state);
  ratios(state, "ratio10", report(state, "touch10", early), echo_times);
  ratios(state, "ratio50k", report(state, "touch50k", late), echo_times);
}
BENCHMARK(ActivityTouchRoundTrips)->Iterations(1)->Unit(benchmark::kMillisecond);

void UpgradeToFirstFrame(benchmark::State& state) {
  Bench session;
  auto& echo = session.echo;
  std::vector<double> upgrades, floor;
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      auto began = Clock::now();
      {
        SessionClient client(session.port);
        benchmark::DoNotOptimize(client.read());
      }
      upgrades.push_back(micros_since(began));
      (void)platform::test::eventually([&] { return session.live.shared().connections == 0; });
      began = Clock::now();
      {
        SessionClient bare(echo.port());
        benchmark::DoNotOptimize(bare.round_trip("{}"));
      }
      floor.push_back(micros_since(began));
    }
  }
  ratios(state, "ratio", report(state, "upgrade", upgrades), report(state, "echo", floor));
}
BENCHMARK(UpgradeToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void RoutedAnswer(benchmark::State& state) {
  Bench session;
  EchoSamples floor{session.echo};
  auto client = session.admit();
  std::vector<double> routed;
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      const auto text = session.browser.request("library/exchange");
      const auto began = Clock::now();
      benchmark::DoNotOptimize(client->round_trip(text));
      routed.push_back(micros_since(began));
      floor.take(text);
    }
  }
  ratios(state, "ratio", report(state, "routed", routed), floor.report(state));
}
BENCHMARK(RoutedAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
