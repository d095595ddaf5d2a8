/*
 * Announces a serving bridge over mDNS and watches for other bridges on a thread of its own.
 * Starting goes from responder to registration to browse to thread, and each step needs the one
 * before; a failure returns none, and the local responder is released with it. Ending runs the
 * other way round: the responder closes the browse, which lets the thread finish.
 */
#include "browser-bridge/server/advertisement.hpp"

#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/discovery.hpp"
#include "platform/mdns/udp_responder.hpp"

namespace browser_bridge::server {

namespace mdns = platform::mdns;

mdns::ServiceRecord advertised_record(const Identity& identity, std::uint16_t port) {
  // Dereferenced unchecked: callers must make sure that the identity holds a bundle, as
  // `start_advertisement` does.
  const auto& bundle = *identity.bundle;
  // Service "web" with id "a1" gives the instance "web-a1". The dot added to the host name marks
  // it as fully qualified.
  return {identity.service + "-" + identity.id,
          std::string(bridge_service_type),
          bridge_host_name(identity.id, identity.service) + ".",
          port,
          {{"id", identity.id},
           {"service", identity.service},
           {"root", bundle.root_hash},
           {"namespace", bundle.namespace_}}};
}

std::optional<Advertisement> start_advertisement(const Identity& identity, std::uint16_t port,
                                                const std::shared_ptr<BridgeShared>& bridge,
                                                const ResponderFactory& make_responder) {
  if (bridge->test_bind_address || !identity.bundle) return std::nullopt;
  auto made = make_responder();
  if (!made) return std::nullopt;
  auto responder = std::move(*made);
  if (!responder->register_service(advertised_record(identity, port))) return std::nullopt;
  auto events = responder->browse(bridge_service_type);
  if (!events) return std::nullopt;
  // The thread owns the browse events but holds the bridge weakly, so a running watch does not
  // keep the bridge alive.
  auto discovery = platform::OwnedThread::start(
      "bridge-find", [weak = std::weak_ptr(bridge), events = std::move(*events)] { watch_bridges(weak, events); });
  if (!discovery) return std::nullopt;
  return Advertisement{std::move(*discovery), std::move(responder)};
}

std::optional<Advertisement> start_advertisement(const Identity& identity, std::uint16_t port,
                                                const std::shared_ptr<BridgeShared>& bridge) {
  return start_advertisement(identity, port, bridge, mdns::make_udp_responder);
}

void end_advertisement(std::optional<Advertisement> advertisement) {
  if (!advertisement) return;
  // Must come before the join: the thread waits on the browse that this closes, and the join would
  // otherwise use up its waiting time.
  advertisement->responder->shutdown();
  advertisement->discovery.join_for(platform::OwnedThread::default_join_wait);
}

}  // namespace browser_bridge::server
