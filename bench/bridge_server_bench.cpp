// The bridge's HTTPS server on fresh connections: TLS handshake plus
// GET /v1/health, each on a new connection, beside its floor measured in
// the same run: `openssl s_server -WWW` with the same chain and key,
// serving the same answer as a file. The client is the same for both
// (Beast over OpenSSL, no certificate check). Printed: p50 and p95 of
// each, in microseconds, and their ratios (target: at most 1.3).

#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "browser-bridge/server/health_routes.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "core/json/canonical.hpp"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using namespace browser_bridge;

constexpr int samples = 300;

// One fresh connection: handshake, GET /v1/health, the whole answer; its
// time in microseconds.
double one_request(net::io_context& io, net::ssl::context& tls, std::uint16_t port) {
  const auto began = std::chrono::steady_clock::now();
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  beast::get_lowest_layer(stream).connect({net::ip::make_address("127.0.0.1"), port});
  stream.handshake(net::ssl::stream_base::client);
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, "/v1/health", 11);
  request.set(beast::http::field::host, "bridge");
  beast::http::write(stream, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::error_code error;
  beast::http::read(stream, buffer, response, error);
  benchmark::DoNotOptimize(response.body());
  beast::get_lowest_layer(stream).socket().close(error);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
}

std::pair<double, double> percentiles(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

std::vector<double> measure(std::uint16_t port) {
  net::io_context io;
  net::ssl::context tls(net::ssl::context::tls_client);
  std::vector<double> times;
  for (int i = 0; i < samples; ++i) times.push_back(one_request(io, tls, port));
  return times;
}

// `openssl s_server -WWW` in `folder`, which holds v1/health; ended when
// this goes.
struct OpensslWww {
  pid_t pid = 0;
  std::uint16_t port = 0;
  FILE* out = nullptr;

  OpensslWww(const std::string& folder, const std::string& chain, const std::string& key) {
    const auto command = "cd '" + folder + "' && echo PID $$ && exec stdbuf -oL openssl s_server -WWW " +
                         "-accept 127.0.0.1:0 -cert '" + chain + "' -key '" + key + "' 2>&1";
    out = ::popen(command.c_str(), "r");
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      const std::string text(line);
      if (text.starts_with("PID ")) pid = std::stoi(text.substr(4));
      if (text.starts_with("ACCEPT 127.0.0.1:")) {
        port = static_cast<std::uint16_t>(std::stoi(text.substr(17)));
        break;
      }
    }
  }
  ~OpensslWww() {
    if (pid > 0) ::kill(pid, SIGTERM);
    ::pclose(out);
  }
};

void BridgeHealthOnFreshConnections(benchmark::State& state) {
  testing::LiveBridge live;
  const auto port = live.port();
  const auto folder = live.folder.path("www");
  std::filesystem::create_directories(folder + "/v1");
  std::ofstream(folder + "/v1/health") << core::json::canonical_text(server::health(live.shared()));
  testing::ScratchFolder::write(live.folder.path("chain.pem"), live.bridge.certificate + live.band->intermediate());
  testing::ScratchFolder::write(live.folder.path("key.pem"), live.bridge.key);
  OpensslWww floor(folder, live.folder.path("chain.pem"), live.folder.path("key.pem"));

  std::pair<double, double> bridge{}, openssl{};
  for (auto _ : state) {
    bridge = percentiles(measure(port));
    openssl = percentiles(measure(floor.port));
  }
  state.counters["bridge_p50_us"] = bridge.first;
  state.counters["bridge_p95_us"] = bridge.second;
  state.counters["floor_p50_us"] = openssl.first;
  state.counters["floor_p95_us"] = openssl.second;
  state.counters["ratio_p50"] = bridge.first / openssl.first;
  state.counters["ratio_p95"] = bridge.second / openssl.second;
}
BENCHMARK(BridgeHealthOnFreshConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
