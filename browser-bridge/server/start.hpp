#pragma once
// Bridge start-up: the stored configuration (or, on the first start, a new
// identity with a new key, saved at once) becomes a running bridge.
//
// `start` checks the identity and its certificate bundle, tells the hooks
// whether browser access is paused, which grants are live and which were
// withdrawn, asks them whether there is a web interface to serve, loads the
// local web sessions, builds the shared record and only then starts the
// bridge's threads. Every file is read and written on the caller's thread.
// A refusal leaves browser-bridge.json as it was and starts nothing.
//
// Admitted browser connections run `session`.
//
// `BridgeGuard` holds the one lasting strong reference to the shared
// record and owns the bridge's threads; releasing it closes the bridge,
// ends every rest between passes at once and joins the threads, waiting at
// most `bridge_pass_limit` for one still in its pass.

#include <memory>
#include <optional>
#include <string>

#include "browser-bridge/server/bridge_hooks.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "browser-bridge/server/unix_clock.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

class BridgeGuard {
 public:
  explicit BridgeGuard(std::shared_ptr<BridgeShared> shared) : shared_(std::move(shared)) {}
  BridgeGuard(const BridgeGuard&) = delete;
  BridgeGuard& operator=(const BridgeGuard&) = delete;
  ~BridgeGuard();

  [[nodiscard]] BridgeShared& shared() const { return *shared_; }

  // Runs `body` on a bridge thread of this guard, named `name`.
  void start_thread(std::string_view name, BridgeThreadBody body);

 private:
  std::shared_ptr<BridgeShared> shared_;
  BridgeThreads threads_;
};

// Pauses browser access in the app, sets the closed flag for good, stops
// both servers through their stop slots and raises the closing stop.
void close_bridge(BridgeShared& bridge);

// The app's sleep and wake. Falling asleep sets the sleeping flag, pauses
// browser access in the app, stops both servers and gives the bridge a new
// run id, so every open browser connection stops at its next message;
// waking clears the flag and lifts the pause unless the bridge is switched
// off; the servers serve again by themselves.
void set_bridge_sleeping(BridgeShared& bridge, bool asleep);

// The stored identity may serve: without a bundle its key makes a
// certificate request; with one, the bundle is accepted again at the
// earlier of `now` and a second before its leaf ends, so an expired leaf
// does not stop the start (the certificate worker renews it).
[[nodiscard]] core::Result<void> check_identity(const Identity& identity, std::uint64_t now);

[[nodiscard]] core::Result<std::shared_ptr<BridgeGuard>> start(const std::string& config_path,
                                                               std::shared_ptr<BridgeHooks> hooks,
                                                               std::optional<SocketAddress> test_bind,
                                                               UnixClock clock = unix_seconds,
                                                               BrowserSession session = end_at_once());

}  // namespace browser_bridge::server
