// One request over the same-computer onboarding link: connect to the
// link's server on loopback, open the channel, send the readiness ping and
// read the reply. Its floor, measured in the same run, is the bare channel:
// the same connection, handshake and message to a responder that a plain
// accept loop serves. `ratio` is how many times the floor the link takes
// (the median of runs taken back to back with the floor's); `floor_us` is
// the floor's own time.

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <cassert>
#include <thread>

#include "bench/save_floor.hpp"
#include "browser-bridge/onboarding_local/server.hpp"
#include "network/companion/loopback.hpp"
#include "network/wire/labels.hpp"

namespace {

using core::json::Value;
using namespace browser_bridge::onboarding_local;

const Value readiness = {{"actor", "companion-readiness"}, {"body", {{"op", "ping"}}}};

void ask(std::uint16_t port, const Key& key) {
  auto socket = network::companion::connect_loopback(port, std::chrono::seconds(2));
  assert(socket);
  auto session = network::wire::open_session(std::move(*socket), key, true, network::wire::labels::onboarding);
  const bool answered =
      session && network::wire::send_value(*session, readiness) && network::wire::receive_value(*session).ok();
  assert(answered);
  benchmark::DoNotOptimize(answered);
}

// The floor's responder: accepts in a blocking loop and answers one
// message per connection on the accepting thread.
class BareResponder {
 public:
  BareResponder() : listener_(*network::companion::listen_on_loopback()) {
    port_ = *network::companion::listener_port(listener_.get());
    thread_ = std::thread([this] {
      for (;;) {
        network::wire::Socket connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) return;
        auto session =
            network::wire::open_session(std::move(connection), key_, false, network::wire::labels::onboarding);
        if (session && network::wire::receive_value(*session))
          (void)network::wire::send_value(*session, Value{{"value", {{"ready", true}}}});
      }
    });
  }
  ~BareResponder() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }
  void ask_once() const { ask(port_, key_); }

 private:
  network::wire::Socket listener_;
  std::uint16_t port_ = 0;
  Key key_{0x42};
  std::thread thread_;
};

void BM_OnboardingLinkPing(benchmark::State& state) {
  auto server = start(
      bench::bench_folder("onboarding-link"), [] { return true; },
      [](const std::string&, const Value&) { return core::Result<Value>(Value()); });
  assert(server);
  const Endpoint endpoint = (*server)->endpoint();
  const auto ours = [&] { ask(endpoint.port, endpoint.key); };
  for (auto _ : state) ours();
  const BareResponder bare;
  const auto floor = [&] { bare.ask_once(); };
  state.counters["ratio"] = bench::median_ratio(ours, floor, 101);
  state.counters["floor_us"] = bench::seconds_per_run(floor, 50) * 1e6;
}
BENCHMARK(BM_OnboardingLinkPing)->Unit(benchmark::kMicrosecond);

}  // namespace
