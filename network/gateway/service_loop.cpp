#include "network/gateway/service_loop.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <system_error>
#include <thread>

#include "network/gateway/proxy.hpp"

namespace network::gateway {
namespace {

constexpr auto tick = std::chrono::milliseconds(30);
constexpr auto band_refresh = std::chrono::seconds(1);

void accept_proxy_connection(const std::shared_ptr<GatewayState>& state, int listener) {
  Socket accepted(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  if (!accepted.valid()) return;
  if (state->live_connections.fetch_add(1) >= most_live_connections) {
    --state->live_connections;
    return;
  }
  try {
    std::thread(serve_proxy_connection, state, std::move(accepted)).detach();
  } catch (const std::system_error&) {
    --state->live_connections;
  }
}

void stop(GatewayState& state) {
  ++state.generation;
  clear_route(state);
}

void run_service(std::shared_ptr<GatewayState> state, Socket listener) {
  BandWatch band;
  auto next_refresh = state->clocks.monotonic();
  while (!state->closing) {
    if (state->clocks.monotonic() >= next_refresh) {
      const auto identity = state->band_identity();
      next_refresh = state->clocks.monotonic() + band_refresh;
      band.refresh(*state, identity);
    }
    pollfd ready{listener.get(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(tick.count())) > 0) accept_proxy_connection(state, listener.get());
  }
  stop(*state);
}

}  // namespace

void BandWatch::refresh(GatewayState& state, const std::optional<BandIdentity>& identity) {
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
  if (new_group != group) {
    close_connections(state);
    const std::lock_guard lock(state.bridges_lock);
    state.bridges.clear();
  }
  group = new_group;
}

core::Result<void> spawn_service(std::shared_ptr<GatewayState> state, Socket listener) {
  try {
    std::thread(run_service, std::move(state), std::move(listener)).detach();
  } catch (const std::system_error&) {
    return core::fail("Brug startte niet");
  }
  return core::ok();
}

}  // namespace network::gateway
