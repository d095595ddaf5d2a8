/*
 * Decides in a loop whether to serve, and runs one complete serving run at a time on the calling
 * thread. A run works on a copy of the configuration: it binds, builds the TLS context, installs
 * its stop signal, publishes the port and then blocks in the event loop. The stop slot, server
 * port and error text are shared with the rest of the bridge, and the order in which they are set
 * matters. After each run the loop reads the configuration afresh.
 */
#include "browser-bridge/server/https_server.hpp"

#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/advertisement.hpp"
#include "browser-bridge/server/https_connection.hpp"
#include "browser-bridge/server/tls_context.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "platform/http/listener.hpp"
#include "platform/http/run_until_stopped.hpp"

namespace browser_bridge::server {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr auto pause = std::chrono::milliseconds(500);

// Compares whole seconds: an `expires_at` of 1,700,000,000,500 ms counts as 1,700,000,000, so
// serving may last start at clock 1,699,999,999. The bundle is tested before it is read.
bool may_serve(const BridgeShared& bridge, const Config& config) {
  return !bridge.sleeping && config.enabled && config.identity.bundle &&
         config.identity.bundle->expires_at / 1000 > bridge.clock();
}

// A test address that cannot be parsed gives the same message as a port that is taken.
core::Result<tcp::endpoint> listen_address(const BridgeShared& bridge, const Identity& identity) {
  if (!bridge.test_bind_address) return tcp::endpoint(net::ip::address_v4::any(), service_port(identity.service));
  boost::system::error_code error;
  const auto address = net::ip::make_address(bridge.test_bind_address->address, error);
  if (error) return core::fail(messages::port_taken);
  return tcp::endpoint(address, bridge.test_bind_address->port);
}

core::Result<tcp::acceptor> bind_listener(net::io_context& io, const tcp::endpoint& address) {
  tcp::acceptor acceptor(io);
  switch (platform::http::open_listener(acceptor, address)) {
    case platform::http::ListenResult::bind_failed: return core::fail(messages::port_taken);
    case platform::http::ListenResult::non_blocking_failed: return core::fail(messages::server_cannot_start);
    case platform::http::ListenResult::listening: break;
  }
  return acceptor;
}

using Listener = platform::http::AcceptLoop<HttpsConnection, ServerRun>;

// A poisoned slot is an error here, since a run without its signal in place could not be stopped
// from outside.
core::Result<void> install_stop(BridgeShared& bridge, const StopSlot& stop) {
  CORE_TRY(auto slot, lock_state(bridge.server_stop));
  *slot = stop;
  return {};
}

void clear_stop(BridgeShared& bridge) {
  if (auto slot = bridge.server_stop.lock(); !slot.poisoned()) slot->reset();
}

void record_failure(BridgeShared& bridge, const std::string& message) {
  if (auto text = bridge.server_error.lock(); !text.poisoned()) *text = message;
}

}  // namespace

std::uint16_t service_port(std::string_view service) { return service == "mix" ? 17772 : 17770; }

core::Result<void> serve_https(const std::shared_ptr<BridgeShared>& bridge, const BrowserSession& session) {
  // Copied so that the state lock is free during the run, which may last long; later changes to
  // the state do not reach this copy.
  Config config;
  {
    CORE_TRY(auto state, lock_state(bridge->state));
    config = *state;
  }
  if (!config.identity.bundle) return core::fail(messages::certificate_missing);
  CORE_TRY(const auto address, listen_address(*bridge, config.identity));
  net::io_context io{1};
  CORE_TRY(auto acceptor, bind_listener(io, address));
  boost::system::error_code error;
  // Asks the socket for its port, because a test address with port 0 lets the system choose one.
  const auto bound = acceptor.local_endpoint(error);
  if (error) return core::fail(messages::server_address_missing);
  CORE_TRY(auto tls, tls_context(config.identity, *config.identity.bundle));

  auto stop = std::make_shared<platform::StopDescriptor>();
  if (!stop->valid()) return core::fail(messages::server_cannot_start);
  CORE_CHECK(install_stop(*bridge, stop));
  if (auto run_id = bridge->run_id.lock(); !run_id.poisoned()) *run_id = new_uuid_text();
  // Shown only once the run can be stopped, so whoever sees the port can
  // also end the run it belongs to.
  bridge->server_port = bound.port();
  // A close or pause between the check and the slot found no signal to raise.
  if (bridge->closed || bridge->sleeping) {
    // Takes the unused signal out again and reports success: being closed or asleep is no failure
    // to record.
    clear_stop(*bridge);
    return {};
  }

  // Without a test bind address the run is announced on the LAN while it serves.
  auto advertisement = start_advertisement(config.identity, bound.port(), bridge);
  auto refusals = std::make_shared<platform::http::RefusalReporter>(io.get_executor(),
                                                                    "divadi: bridge: ", std::chrono::seconds(10));
  auto run = std::make_shared<ServerRun>(bridge, std::move(tls), std::move(refusals), session);
  auto listener = std::make_shared<Listener>(io, std::move(acceptor), run);
  const auto watch = platform::http::stop_on_signal(io, *stop);
  listener->accept();
  platform::http::run_until_stopped(io, "divadi: bridge: ");

  // The announcement ends before the stop slot is cleared, and both happen whether or not the
  // listener failed.
  end_advertisement(std::move(advertisement));
  clear_stop(*bridge);
  if (listener->failed) return core::fail(messages::server_interrupted);
  return {};
}

void run_https_thread(std::weak_ptr<BridgeShared> weak, BrowserSession session) {
  // `continue` also passes through the rest, so a bridge that may not serve is not polled in a
  // tight loop. The strong pointer taken in the body is already released by then, so the pause
  // does not keep the bridge alive.
  for (;; rest_between_passes(weak, pause)) {
    const auto bridge = weak.lock();
    if (bridge == nullptr || bridge->closed) return;
    Config config;
    {
      auto state = bridge->state.lock();
      if (state.poisoned()) return;
      config = *state;
    }
    if (!may_serve(*bridge, config)) continue;
    const auto served = serve_https(bridge, session);
    // Reset after success and failure alike; `pair_browser` reads 0 as a server that is not
    // listening and refuses to make a link.
    bridge->server_port = 0;
    if (!served) record_failure(*bridge, served.error().message);
  }
}

}  // namespace browser_bridge::server
