// The local API over plain HTTP, each beside its floor measured in the same
// run.
//
// `/local/status` on one kept-alive connection, beside a bare Beast HTTP
// server on its own thread that answers every request on its connection
// with the same status line, headers and body. Target: ratio at most 1.5.
//
// `/local/session` with a new ticket each time (the same browser, so each
// replaces the last and the store is written every time), on one kept-alive
// connection, beside OpenSSL's check of the ticket's certificate chain, one
// ECDSA P-256 verification and a plain write + fsync + rename of the bytes
// of `local-web.json`. Target: ratio at most 1.5.
//
// Printed: p50 and p95 in microseconds and their ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "bench/chain_floor.hpp"
#include "bench/save_floor.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/unix_clock.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/live_bridge.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace browser_bridge;
using Clock = std::chrono::steady_clock;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr int samples = 200;

double micros_since(Clock::time_point began) {
  return std::chrono::duration<double, std::micro>(Clock::now() - began).count();
}

std::pair<double, double> report(benchmark::State& state, const std::string& name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const auto p50 = times[times.size() / 2];
  const auto p95 = times[times.size() * 95 / 100];
  state.counters[name + "_p50_us"] = p50;
  state.counters[name + "_p95_us"] = p95;
  return {p50, p95};
}

void ratios(benchmark::State& state, std::pair<double, double> measured, std::pair<double, double> floor) {
  state.counters["ratio_p50"] = measured.first / floor.first;
  state.counters["ratio_p95"] = measured.second / floor.second;
}

// One kept-alive HTTP/1.1 connection to 127.0.0.1:`port`.
struct Client {
  net::io_context io;
  beast::tcp_stream stream{io};
  beast::flat_buffer buffer;

  explicit Client(std::uint16_t port) {
    stream.connect({net::ip::make_address("127.0.0.1"), port});
    stream.socket().set_option(net::ip::tcp::no_delay(true));
  }
  Response exchange(const Request& request) {
    http::write(stream, request);
    Response response;
    http::read(stream, buffer, response);
    return response;
  }
};

Request request_to(http::verb method, std::uint16_t port, std::string_view target) {
  Request request{method, target, 11};
  const auto host = "127.0.0.1:" + std::to_string(port);
  request.set(http::field::host, host);
  request.set(http::field::origin, "http://" + host);
  request.keep_alive(true);
  return request;
}

// A Beast HTTP server on its own thread that answers every request of its
// one connection with `answer`.
struct BareServer {
  net::io_context io;
  net::ip::tcp::acceptor acceptor{io, {net::ip::make_address("127.0.0.1"), 0}};
  Response answer;
  std::thread thread;

  explicit BareServer(Response fixed) : answer(std::move(fixed)) {
    answer.keep_alive(true);
    answer.prepare_payload();
    thread = std::thread([this] {
      net::ip::tcp::socket socket(io);
      beast::error_code error;
      acceptor.accept(socket, error);
      socket.set_option(net::ip::tcp::no_delay(true), error);
      beast::flat_buffer buffer;
      while (!error) {
        Request request;
        http::read(socket, buffer, request, error);
        if (!error) http::write(socket, answer, error);
      }
    });
  }
  ~BareServer() { thread.join(); }  // ends once its client has closed
  [[nodiscard]] std::uint16_t port() const { return acceptor.local_endpoint().port(); }
};

struct Bench {
  testing::LiveBridge live;
  std::uint16_t port = wait_for_port();

  std::uint16_t wait_for_port() {
    (void)platform::test::eventually([this] { return live.shared().local_port != 0; });
    return static_cast<std::uint16_t>(live.shared().local_port);
  }
  // A ticket of the band's library for one browser, under a fresh id.
  server::LocalAccess ticket() const {
    auto claims = testing::local_claims_for(live.bridge);
    claims.id = server::new_uuid_text();
    claims.namespace_ = live.shared().state.lock()->identity.bundle->namespace_;
    claims.issued = server::unix_seconds() - 60;
    claims.expires = server::unix_seconds() + 3600;
    return testing::sign_ticket(*live.band, live.bridge, server::local_claims_text(claims));
  }
};

void LocalStatusKeptAlive(benchmark::State& state) {
  Bench bench;
  const auto request = request_to(http::verb::get, bench.port, "/local/status");
  std::vector<double> statuses, floor;
  {
    Client client(bench.port);
    BareServer bare(client.exchange(request));
    Client plain(bare.port());
    for (auto _ : state) {
      for (int i = 0; i < samples; ++i) {
        auto began = Clock::now();
        benchmark::DoNotOptimize(client.exchange(request));
        statuses.push_back(micros_since(began));
        began = Clock::now();
        benchmark::DoNotOptimize(plain.exchange(request));
        floor.push_back(micros_since(began));
      }
    }
    plain.stream.close();
  }
  ratios(state, report(state, "status", statuses), report(state, "floor", floor));
}
BENCHMARK(LocalStatusKeptAlive)->Iterations(1)->Unit(benchmark::kMillisecond);

void LocalSessionOpening(benchmark::State& state) {
  Bench bench;
  const auto& bundle = *bench.live.shared().state.lock()->identity.bundle;
  const bench::ChainFloor checks(bundle.root, bundle.intermediate, bundle.certificate, bench.live.bridge.key);
  std::vector<Request> openings;
  for (int i = 0; i < samples; ++i) {
    auto request = request_to(http::verb::post, bench.port, "/local/session");
    request.set(http::field::content_type, "application/json");
    std::string body = R"({"ticket":)";
    server::write_local_access(bench.ticket(), body);
    request.body() = body + "}";
    request.prepare_payload();
    openings.push_back(std::move(request));
  }
  const auto folder = bench::bench_folder("local-session");
  Client client(bench.port);
  std::vector<double> opened, floor;
  for (auto _ : state) {
    for (const auto& request : openings) {
      auto began = Clock::now();
      const auto answer = client.exchange(request);
      opened.push_back(micros_since(began));
      if (answer.result_int() != 200) state.SkipWithError(answer.body().c_str());
      const auto stored = testing::ScratchFolder::read(bench.live.folder.path("local-web.json"));
      began = Clock::now();
      checks.run();
      bench::plain_write(folder, stored);
      floor.push_back(micros_since(began));
    }
  }
  std::filesystem::remove_all(folder);
  ratios(state, report(state, "session", opened), report(state, "floor", floor));
}
BENCHMARK(LocalSessionOpening)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
