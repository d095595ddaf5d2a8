#pragma once
// The bridge's worker toward the maker's web service: it renews the
// bridge's certificate bundle (when there is none, when it ends within 90
// days, or when this computer's LAN addresses changed while the bridge
// serves its local web interface) at most about once a minute, and tells
// the service which grants this bridge withdrew, once per change of that
// list, at most about every 30 s. It fetches nothing else.
//
// Its requests go directly (never through the gateway's proxy) to the base
// address it is given, trusting what it is given; the bearer token comes
// from the hooks for each exchange and is never logged or stored. A
// certificate failure becomes the bridge's error text; a stored bundle
// empties it and, when the certificate changed, ends the serving run so the
// next one serves it. Delivery failures are not reported.
//
// One thread; it holds the bridge only for one cycle at a time.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser-bridge/server/bridge_hooks.hpp"
#include "browser-bridge/server/bridge_shared.hpp"
#include "core/maker_origin.hpp"
#include "core/result.hpp"
#include "network/https/client.hpp"

namespace browser_bridge::server {

struct WebService {
  std::string base{core::maker_origin};  // "https://host[:port]", no path
  network::https::Trust trust;           // the system's roots unless a test gives its own
};

inline constexpr std::size_t max_bundle_answer = 32'768;

// What the worker remembers between cycles; nothing of it is saved.
struct WebServiceMemory {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> last_certificate;  // none: due at once
  std::optional<Clock::time_point> last_revocation;
  std::string delivered;  // the withdrawn ids last delivered, joined by ","
  std::optional<std::vector<std::string>> delivered_lan;
};

// One certificate exchange and, on acceptance, the store of its bundle;
// the outcome message is also the bridge's error text.
[[nodiscard]] core::Result<void> renew_certificate(BridgeShared& bridge, const WebService& service, const Config& copy,
                                                   const WebServiceCredentials& credentials, WebServiceMemory& memory);

// The delivery of `ids` (joined by ","); true when the service took it.
[[nodiscard]] bool deliver_revocations(const WebService& service, const Identity& identity,
                                       const std::vector<std::string>& ids, const WebServiceCredentials& credentials);

// One cycle of an awake bridge: delivery, then renewal, each when due.
void web_service_cycle(BridgeShared& bridge, const Config& copy, const WebService& service, WebServiceMemory& memory);

void run_web_service_worker(std::weak_ptr<BridgeShared> bridge, WebService service);

}  // namespace browser_bridge::server
