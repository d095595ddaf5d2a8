/*
 * Keeps the local API listening while its bridge may serve. local_api_thread waits until the
 * bridge is on and the sessions are loaded, runs serve_local_api until that ends, records a
 * failure and tries again after a rest. A run binds its listener, puts a stop descriptor and then
 * the port into the shared bridge, and blocks in its io_context. The stop is raised through the
 * shared slot or by the run's own watch; afterwards port and slot are cleared.
 */
#include "browser-bridge/local_http/local_api_thread.hpp"

#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/local_http/local_connection.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "platform/http/listener.hpp"
#include "platform/http/run_until_stopped.hpp"

namespace browser_bridge::local_http {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr auto pause = std::chrono::milliseconds(500);
constexpr auto watch_interval = std::chrono::milliseconds(200);
constexpr auto log_prefix = "divadi: local web bridge: ";

// False also while the state lock is poisoned.
bool bridge_on(server::BridgeShared& bridge) {
  auto state = bridge.state.lock();
  return !state.poisoned() && local_bridge_on(bridge, *state, bridge.clock());
}

bool sessions_loaded(server::BridgeShared& bridge) {
  // A recorded failure counts like a poisoned lock: the thread keeps waiting instead of serving
  // without sessions.
  auto slot = bridge.sessions.lock();
  return !slot.poisoned() && !slot->failure;
}

core::Result<tcp::endpoint> listen_address(server::BridgeShared& bridge) {
  // Port 0 lets the system choose a free port, which is why the run publishes the acceptor's bound
  // port and not the one asked for here.
  if (bridge.test_bind_address) return tcp::endpoint(net::ip::address_v4::loopback(), 0);
  CORE_TRY(auto state, server::lock_state(bridge.state));
  return tcp::endpoint(net::ip::address_v4::any(), local_api_port(state->identity.service));
}

core::Result<tcp::acceptor> bind_listener(net::io_context& io, const tcp::endpoint& address) {
  tcp::acceptor acceptor(io);
  switch (platform::http::open_listener(acceptor, address)) {
    case platform::http::ListenResult::bind_failed: return core::fail(messages::local_port_taken);
    case platform::http::ListenResult::non_blocking_failed: return core::fail(messages::local_cannot_start);
    case platform::http::ListenResult::listening: break;
  }
  return acceptor;
}

using Listener = platform::http::AcceptLoop<LocalConnection, LocalRun>;

// Raises the stop signal once the bridge may no longer serve.
void watch_availability(net::steady_timer& timer, server::BridgeShared& bridge, platform::StopDescriptor& stop) {
  // Each wait is armed by the one before it, so a bridge that goes off is noticed about 200 ms
  // later at most while handlers run promptly. The handler holds references, so timer, bridge and
  // stop must live until the io_context has stopped running.
  timer.expires_after(watch_interval);
  timer.async_wait([&timer, &bridge, &stop](const boost::system::error_code& error) {
    // A cancelled wait arrives with an error and ends the chain, as nothing arms the timer again.
    if (error) return;
    if (!bridge_on(bridge)) return stop.raise();
    watch_availability(timer, bridge, stop);
  });
}

core::Result<void> install_stop(server::BridgeShared& bridge, const server::StopSlot& stop) {
  CORE_TRY(auto slot, server::lock_state(bridge.local_stop));
  *slot = stop;
  return {};
}

core::Result<void> clear_stop(server::BridgeShared& bridge) {
  CORE_TRY(auto slot, server::lock_state(bridge.local_stop));
  slot->reset();
  return {};
}

void record_failure(server::BridgeShared& bridge, const std::string& message) {
  // With the text's lock poisoned the message is dropped; the thread goes on either way.
  if (auto text = bridge.local_error.lock(); !text.poisoned()) *text = message;
}

}  // namespace

std::uint16_t local_api_port(std::string_view service) {
  // The setlist service gets 17775 and any other service 17774, so two bridges of different kinds
  // can run on one computer.
  return service == setlist_service ? local_http_port : local_http_port - 1;
}

core::Result<void> serve_local_api(const std::shared_ptr<server::BridgeShared>& bridge,
                                   const server::BrowserSession& session) {
  CORE_TRY(const auto address, listen_address(*bridge));
  // Made before the runtime: its threads are joined only once the runtime's
  // end has closed every mailbox they could deliver to.
  auto pool = std::make_shared<platform::TaskPool>(2, "divadi-local");
  net::io_context io{1};
  CORE_TRY(auto acceptor, bind_listener(io, address));
  boost::system::error_code error;
  const auto bound = acceptor.local_endpoint(error);
  if (error) return core::fail(messages::local_address_missing);

  auto stop = std::make_shared<platform::StopDescriptor>();
  if (!stop->valid()) return core::fail(messages::local_cannot_start);
  CORE_CHECK(install_stop(*bridge, stop));
  // Shown only once the run can be stopped, so whoever sees the port can
  // also end the run it belongs to.
  bridge->local_port = bound.port();
  // The port is bound by now, so the message of an earlier failed run no longer holds.
  if (auto text = bridge->local_error.lock(); !text.poisoned()) text->clear();
  auto refusals = std::make_shared<platform::http::RefusalReporter>(io.get_executor(), log_prefix,
                                                                    std::chrono::seconds(10));
  auto run = std::make_shared<LocalRun>(bridge, std::move(refusals), session, pool);
  auto listener = std::make_shared<Listener>(io, std::move(acceptor), std::move(run));
  const auto watch = platform::http::stop_on_signal(io, *stop);
  net::steady_timer availability(io);
  // A close or pause between the thread's check and the slot found no
  // signal to raise.
  if (!bridge_on(*bridge)) stop->raise();
  watch_availability(availability, *bridge, *stop);
  listener->accept();
  platform::http::run_until_stopped(io, log_prefix);

  // Taken down in the reverse order of the start: the port goes before the slot, so a port on show
  // still has a stop signal behind it.
  bridge->local_port = 0;
  CORE_CHECK(clear_stop(*bridge));
  // A requested stop returns success and leaves the error text empty; only a listener that failed
  // by itself is reported as interrupted.
  if (listener->failed) return core::fail(messages::local_interrupted);
  return {};
}

void local_api_thread(std::weak_ptr<server::BridgeShared> weak, server::BrowserSession session) {
  // The rest stands in the loop header so that `continue` passes through it too. The strong
  // pointer of the pass is gone by then, so this thread does not keep the bridge alive while it
  // rests.
  for (;; server::rest_between_passes(weak, pause)) {
    const auto bridge = weak.lock();
    if (bridge == nullptr || bridge->closed) return;
    if (!bridge_on(*bridge) || !sessions_loaded(*bridge)) continue;
    const auto served = serve_local_api(bridge, session);
    bridge->local_port = 0;
    // The text stays until a later run gets its port bound. With the port taken, for example, the
    // message remains readable while the loop keeps trying after each pause.
    if (!served) record_failure(*bridge, served.error().message);
  }
}

}  // namespace browser_bridge::local_http
