#include "browser-bridge/server/advertisement.hpp"

#include <thread>

#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/discovery.hpp"
#include "platform/mdns/udp_responder.hpp"

namespace browser_bridge::server {

namespace mdns = platform::mdns;

mdns::ServiceRecord advertised_record(const Identity& identity, std::uint16_t port) {
  const auto& bundle = *identity.bundle;
  return {identity.service + "-" + identity.id,
          std::string(bridge_service_type),
          bridge_host_name(identity.id, identity.service) + ".",
          port,
          {{"id", identity.id},
           {"service", identity.service},
           {"root", bundle.root_hash},
           {"namespace", bundle.namespace_}}};
}

std::unique_ptr<mdns::MdnsResponder> start_advertisement(const Identity& identity, std::uint16_t port,
                                                         const std::shared_ptr<BridgeShared>& bridge,
                                                         const ResponderFactory& make_responder) {
  if (bridge->test_bind_address || !identity.bundle) return nullptr;
  auto made = make_responder();
  if (!made) return nullptr;
  auto responder = std::move(*made);
  if (!responder->register_service(advertised_record(identity, port))) return nullptr;
  auto events = responder->browse(bridge_service_type);
  if (!events) return nullptr;
  std::thread(watch_bridges, std::weak_ptr(bridge), std::move(*events)).detach();
  return responder;
}

std::unique_ptr<mdns::MdnsResponder> start_advertisement(const Identity& identity, std::uint16_t port,
                                                         const std::shared_ptr<BridgeShared>& bridge) {
  return start_advertisement(identity, port, bridge, mdns::make_udp_responder);
}

void end_advertisement(std::unique_ptr<mdns::MdnsResponder> responder) {
  if (responder) responder->shutdown();
}

}  // namespace browser_bridge::server
