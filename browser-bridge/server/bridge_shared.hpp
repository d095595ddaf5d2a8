#pragma once
// The running bridge's shared record. Bridge start-up fills it before any
// thread sees it; the guard holds the one lasting strong reference, and each
// bridge thread holds a weak one that it upgrades for one pass of its loop,
// so releasing the guard ends the bridge.
//
// Lock order: the state lock (the live `Config`) comes first; under it the
// pairing slot, the failure texts and the session store may be taken, each
// released before it. The discovery table, the app link and the two stop
// slots are never taken while the state lock is held. Flags, counters and
// ports are atomics read without a lock.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <memory>

#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/local_http/session_store.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/bridge_hooks.hpp"
#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/endpoint.hpp"
#include "core/result.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/unix_clock.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace browser_bridge::server {

// A numeric IPv4 or IPv6 address with a port.
struct SocketAddress {
  std::string address;
  std::uint16_t port = 0;
  bool operator==(const SocketAddress&) const = default;
};

// The one open pairing code; the code itself is never kept.
struct PendingPairing {
  std::string code_hash;  // lower-case hex SHA-256 of the 64-character code
  std::optional<std::string> member;
  std::optional<Grant> grant;  // the grant a browser redeemed it for
  std::uint64_t expires = 0;   // Unix seconds
  bool writable = true;
};

// A running server's stop signal; empty while the server does not run.
using StopSlot = std::shared_ptr<platform::StopDescriptor>;

struct BridgeShared {
  std::string path;                                // of browser-bridge.json; local-web.json lies beside it
  std::optional<SocketAddress> test_bind_address;  // headless test runs only
  std::shared_ptr<BridgeHooks> hooks;
  platform::Guarded<Config> state;
  platform::Guarded<std::string> server_error;  // of the TLS server and the certificate worker
  platform::Guarded<std::optional<PendingPairing>> pairing;
  std::atomic<std::uint64_t> version{0};       // changes of the app's live state seen
  platform::Guarded<std::weak_ptr<void>> app;  // the app's context, once attached
  std::atomic<std::uint32_t> connections{0};   // open browser connections, at most 16
  std::atomic<std::uint32_t> server_port{0};   // the TLS web server's; its low 16 bits
  platform::Guarded<std::map<std::string, BridgeEndpoint>> discovery;
  platform::Guarded<StopSlot> server_stop;
  platform::Guarded<std::string> run_id;     // a new UUID each time the server listens or the app pauses
  std::atomic<std::uint32_t> local_port{0};  // the local API's
  platform::Guarded<local_http::SessionSlot> sessions;
  platform::Guarded<std::string> local_error;
  platform::Guarded<StopSlot> local_stop;
  std::atomic<bool> web_ui_present{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> sleeping{false};
  std::atomic<bool> live_state_present{false};

  local_http::InterfaceAddresses interface_addresses = local_http::system_interface_addresses;
  UnixClock clock = unix_seconds;
  // Raised once, when the bridge closes; the threads rest on it between passes.
  std::shared_ptr<platform::StopDescriptor> closing = std::make_shared<platform::StopDescriptor>();
};

// The held lock, or "Herstart de lokale brug" (released again) when a holder
// failed while holding it.
template <class T>
[[nodiscard]] core::Result<typename platform::Guarded<T>::Access> lock_state(platform::Guarded<T>& guarded) {
  auto access = guarded.lock();
  if (access.poisoned()) return core::fail(messages::restart_bridge);
  return access;
}

// Raises the signal installed in `slot`, if any, so that its server shuts
// down and serves again once its own conditions hold; "Herstart de lokale
// brug" when the slot's lock is poisoned.
[[nodiscard]] inline core::Result<void> notify_stop(platform::Guarded<StopSlot>& slot) {
  CORE_TRY(auto held, lock_state(slot));
  if (*held) (*held)->raise();
  return {};
}

}  // namespace browser_bridge::server
