#pragma once
// Starting the internet gateway, once per process, during the app's set-up
// and before the library is read: its messages fail the set-up.
//
// `Gateway::create` builds one gateway from its parts (clocks, connector,
// network status, mDNS facility), so that tests can run several with fakes: it reads
// gateway.json, binds the proxy listener on 127.0.0.1 (a port the system
// picks), makes a password of 32 random bytes (64 hex digits), writes
// gateway-client.json (0600), reads the meter and starts the service
// thread. `start_gateway` puts the first such gateway in `GatewaySlot`
// (later starts use it as it is), switches the bridge role off in
// gateway.json (rewritten only when it does not hold those bytes yet) and in
// memory, and makes earlier routes stale.

#include <memory>
#include <string>

#include "core/result.hpp"
#include "network/gateway/state.hpp"
#include "platform/mdns/udp_responder.hpp"

namespace network::gateway {

struct GatewayParts {
  Clocks clocks;
  std::shared_ptr<Connector> connector;
  std::function<NetworkStatus()> network_status = [] { return NetworkStatus{}; };
  MdnsFactory make_mdns = platform::mdns::make_udp_responder;
};
// The system's clocks and the desktop connector.
[[nodiscard]] GatewayParts system_parts();

class Gateway {
 public:
  [[nodiscard]] static core::Result<std::shared_ptr<GatewayState>> create(const std::string& data_dir,
                                                                          GatewayParts parts);
};

// Writes gateway.json with the role off and switches it off in memory.
[[nodiscard]] core::Result<void> switch_bridge_role_off(GatewayState& state);

[[nodiscard]] core::Result<std::shared_ptr<GatewayState>> start_gateway(const std::string& data_dir);
// The same with given parts (tests).
[[nodiscard]] core::Result<std::shared_ptr<GatewayState>> start_gateway(const std::string& data_dir,
                                                                        GatewayParts parts);

}  // namespace network::gateway
