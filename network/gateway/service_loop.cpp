#include "network/gateway/service_loop.hpp"

#include <poll.h>
#include <sys/socket.h>

#include "network/gateway/discovery.hpp"
#include "network/gateway/proxy.hpp"
#include "network/gateway/responder.hpp"
#include "platform/threads/accepting_threads.hpp"
#include "platform/threads/worker_threads.hpp"

namespace network::gateway {
namespace {

constexpr auto tick = std::chrono::milliseconds(30);
constexpr auto band_refresh = std::chrono::seconds(1);
constexpr auto connections_join_wait = platform::OwnedThread::default_join_wait;
// One tick, then the waits of the two connection sets, and room for the rest.
constexpr auto service_join_wait = tick + 3 * connections_join_wait;

using Serve = void (*)(std::shared_ptr<GatewayState>, Socket);

// Serves one connection, watched so that the stop ends it.
void serve_watched(const std::shared_ptr<GatewayState>& state, Serve serve, Socket socket) {
  const auto watched = state->served.watch(socket.get());
  serve(state, std::move(socket));
  state->served.forget(watched);
}

// A proxy connection, taken on its own thread (an accepting one) while
// fewer than the most are served; one over the limit is closed without a
// reply.
void take_proxy_connection(const std::shared_ptr<GatewayState>& state, Socket socket) {
  if (state->live_connections.fetch_add(1) >= most_live_connections) {
    --state->live_connections;
    return;
  }
  serve_watched(state, serve_proxy_connection, std::move(socket));
}

// A waiting bridge connection, served on a thread of `connections` while
// fewer than its limit are served (proxy connections count too); one over
// the limit is closed without a reply.
void accept_bridge_connection(const std::shared_ptr<GatewayState>& state, platform::WorkerThreads& connections,
                              int listener) {
  Socket accepted(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!accepted.valid()) return;
  if (state->live_connections.fetch_add(1) >= most_bridge_connections) {
    --state->live_connections;
    return;
  }
  const bool started = connections.run([state, accepted = std::make_shared<Socket>(std::move(accepted))] {
    serve_watched(state, serve_bridge_connection, std::move(*accepted));
  });
  if (!started) --state->live_connections;
}

// Waits one tick, or less when the bridge listener (-1 when none) has a
// connection.
void serve_bridge_listener(const std::shared_ptr<GatewayState>& state, platform::WorkerThreads& connections,
                           int bridge) {
  pollfd ready{bridge, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(tick.count())) <= 0) return;
  if ((ready.revents & POLLIN) != 0) accept_bridge_connection(state, connections, bridge);
}

// Proxy connections are taken by threads of their own that wait in accept;
// bridge connections by this thread, each handed to a thread kept from an
// earlier one when there is one. Both sets are joined, with a bounded wait,
// when it ends.
void run_service(std::shared_ptr<GatewayState> state, Socket listener) {
  platform::WorkerThreads bridge_connections("gw-bridge", most_bridge_connections);
  // One more than the limit, so that a connection over it is still taken,
  // and closed at once.
  platform::AcceptingThreads proxy_connections(
      "gw-connection", std::move(listener), most_live_connections + 1,
      [state](Socket socket) { take_proxy_connection(state, std::move(socket)); });
  BandWatch band;
  Discovery discovery;
  std::optional<BandIdentity> link;
  auto next_refresh = state->clocks.monotonic();
  while (!state->closing) {
    // Again at every tick until the first thread runs.
    (void)proxy_connections.start();
    if (state->clocks.monotonic() >= next_refresh) {
      link = state->band_identity();
      next_refresh = state->clocks.monotonic() + band_refresh;
      if (band.refresh(*state, link)) discovery.forget_group();
    }
    discovery.tick(*state, link, state->sleeping);
    serve_bridge_listener(state, bridge_connections, discovery.listener());
  }
  discovery.stop();
  ++state->generation;
  clear_route(*state);
  close_connections(*state);
  proxy_connections.stop(connections_join_wait);
  bridge_connections.join_for(connections_join_wait);
}

}  // namespace

bool BandWatch::refresh(GatewayState& state, const std::optional<BandIdentity>& identity) {
  std::optional<std::pair<std::string, core::crypto::Digest>> now;
  if (identity)
    now.emplace(identity->group, core::crypto::sha256(std::string_view(
                                     reinterpret_cast<const char*>(identity->key.data()), identity->key.size())));
  if (now != fingerprint) {
    ++state.generation;
    clear_route(state);
    fingerprint = now;
  }
  const std::optional<std::string> new_group = identity ? std::optional(identity->group) : std::nullopt;
  if (new_group == group) return false;
  close_connections(state);
  {
    const std::lock_guard lock(state.bridges_lock);
    state.bridges.clear();
  }
  group = new_group;
  return true;
}

core::Result<void> spawn_service(const std::shared_ptr<GatewayState>& state, Socket listener) {
  auto thread = platform::OwnedThread::start(
      "divadi-gateway",
      [state, listener = std::make_shared<Socket>(std::move(listener))] { run_service(state, std::move(*listener)); });
  if (!thread) return core::fail("Brug startte niet");
  state->service.emplace(std::move(*thread));
  return core::ok();
}

void stop_service(GatewayState& state) {
  state.closing = true;
  ++state.generation;
  clear_route(state);
  close_connections(state);
  state.served.shut_all();
  // One tick, then the connection sets' own waits.
  if (state.service) state.service->join_for(service_join_wait);
}

}  // namespace network::gateway
