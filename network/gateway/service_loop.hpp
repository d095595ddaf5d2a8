#pragma once
// The gateway's service thread: it keeps the band identity fresh (once a
// second), runs bridge discovery and the advertisement (discovery.hpp), and
// serves the bridge listener, each accepted connection on a thread of its
// own (one kept from an earlier connection when there is one). The proxy
// listener is served by connection threads that each accept their own next
// connection (platform/threads/accepting_threads.hpp), so a connection is
// taken at once by a thread that then serves it. The service thread joins
// both sets of threads (with a bounded wait, their connections and tunnels
// shut down) when it ends, and then closes the proxy listener, which
// resets a connection still queued on it. Both kinds share one count: a bridge connection
// is taken while fewer than 8 are served, a proxy connection while fewer
// than 16 (one more is closed at once without a reply). It waits in poll on
// the bridge listener for at most 30 ms per tick. It ends when
// `stop_service` sets the state's `closing` (at the program's stop, or for
// a duplicate start); the bridges found stay listed.
//
// On this platform the bridge role stays off: nothing is advertised and no
// bridge listener (TCP 17776) is bound.

#include <memory>

#include "core/result.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::uint64_t most_live_connections = 16;
inline constexpr std::uint64_t most_bridge_connections = 8;

// Starts the service thread into the state's `service`; "Brug startte
// niet" when it cannot.
[[nodiscard]] core::Result<void> spawn_service(const std::shared_ptr<GatewayState>& state, Socket listener);

// Ends the carried tunnels and the service thread, and joins it (its
// connection threads joined within their own wait). Not from the service
// thread itself.
void stop_service(GatewayState& state);

// The band refresh of one tick: a new key or group makes earlier routes
// stale; a new group also ends carried tunnels and forgets the bridges, and
// `refresh` then answers true.
struct BandWatch {
  std::optional<std::pair<std::string, core::crypto::Digest>> fingerprint;
  std::optional<std::string> group;
  bool refresh(GatewayState& state, const std::optional<BandIdentity>& identity);
};

}  // namespace network::gateway
