#include "network/gateway/service_loop.hpp"

#include <poll.h>
#include <sys/socket.h>

#include "network/gateway/discovery.hpp"
#include "network/gateway/proxy.hpp"
#include "network/gateway/responder.hpp"
#include "platform/threads/worker_threads.hpp"

namespace network::gateway {
namespace {

constexpr auto tick = std::chrono::milliseconds(30);
constexpr auto band_refresh = std::chrono::seconds(1);
constexpr auto service_join_wait = tick + 2 * platform::OwnedThread::default_join_wait;

using Serve = void (*)(std::shared_ptr<GatewayState>, Socket);

// Serves one connection, watched so that the stop ends it.
void serve_watched(const std::shared_ptr<GatewayState>& state, Serve serve, Socket socket) {
  const auto watched = state->served.watch(socket.get());
  serve(state, std::move(socket));
  state->served.forget(watched);
}

// One waiting connection, served on a thread of `connections` while fewer
// than `limit` are; one over the limit is closed without a reply.
void accept_connection(const std::shared_ptr<GatewayState>& state, platform::WorkerThreads& connections, int listener,
                       std::uint64_t limit, Serve serve) {
  Socket accepted(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!accepted.valid()) return;
  if (state->live_connections.fetch_add(1) >= limit) {
    --state->live_connections;
    return;
  }
  const bool started = connections.run([state, serve, accepted = std::make_shared<Socket>(std::move(accepted))] {
    serve_watched(state, serve, std::move(*accepted));
  });
  if (!started) --state->live_connections;
}

// Waits at most one tick for either listener (the bridge's, -1 when none);
// the bridge connection is taken first.
void serve_listeners(const std::shared_ptr<GatewayState>& state, platform::WorkerThreads& connections, int proxy,
                     int bridge) {
  pollfd ready[2] = {{bridge, POLLIN, 0}, {proxy, POLLIN, 0}};
  if (::poll(ready, 2, static_cast<int>(tick.count())) <= 0) return;
  if ((ready[0].revents & POLLIN) != 0)
    accept_connection(state, connections, bridge, most_bridge_connections, serve_bridge_connection);
  if ((ready[1].revents & POLLIN) != 0)
    accept_connection(state, connections, proxy, most_live_connections, serve_proxy_connection);
}

// Its connection threads are joined, with a bounded wait, when it ends.
// They stay for the next connection once theirs ended: the one a CONNECT
// finds is already running.
void run_service(std::shared_ptr<GatewayState> state, Socket listener) {
  platform::WorkerThreads connections("gw-connection", most_live_connections);
  BandWatch band;
  Discovery discovery;
  std::optional<BandIdentity> link;
  auto next_refresh = state->clocks.monotonic();
  while (!state->closing) {
    if (state->clocks.monotonic() >= next_refresh) {
      link = state->band_identity();
      next_refresh = state->clocks.monotonic() + band_refresh;
      if (band.refresh(*state, link)) discovery.forget_group();
    }
    discovery.tick(*state, link, state->sleeping);
    serve_listeners(state, connections, listener.get(), discovery.listener());
  }
  discovery.stop();
  ++state->generation;
  clear_route(*state);
  close_connections(*state);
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
  // One tick, then the connection threads' own wait.
  if (state.service) state.service->join_for(service_join_wait);
}

}  // namespace network::gateway
