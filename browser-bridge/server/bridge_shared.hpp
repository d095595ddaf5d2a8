#pragma once
// The running bridge's shared record, as far as the trust checks, the local
// web sessions, the request guard and the issuing of browser access read it.
// Bridge start-up fills it; every thread and session holds it by reference
// counting.
//
// Lock order: the state lock (the live `Config`) comes first; the session
// store may be taken under it and is released before it. The discovery
// table is never taken while the state lock is held. Flags and ports are
// atomics read without a lock.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/local_http/session_store.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/endpoint.hpp"
#include "core/result.hpp"
#include "platform/threads/guarded.hpp"

namespace browser_bridge::server {

struct BridgeShared {
  std::string path;  // of browser-bridge.json
  platform::Guarded<Config> state;
  platform::Guarded<local_http::SessionSlot> sessions;
  platform::Guarded<std::map<std::string, BridgeEndpoint>> discovery;
  std::optional<std::string> test_bind_address;
  local_http::InterfaceAddresses interface_addresses = local_http::system_interface_addresses;

  std::atomic<bool> web_ui_present{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> sleeping{false};
  std::atomic<std::uint32_t> server_port{0};  // the TLS web server's; its low 16 bits
  std::atomic<std::uint32_t> local_port{0};   // the local API's
};

// The held lock, or "Herstart de lokale brug" (released again) when a holder
// failed while holding it.
template <class T>
[[nodiscard]] core::Result<typename platform::Guarded<T>::Access> lock_state(platform::Guarded<T>& guarded) {
  auto access = guarded.lock();
  if (access.poisoned()) return core::fail(messages::restart_bridge);
  return access;
}

}  // namespace browser_bridge::server
