#pragma once
// A serving run's advertisement on the LAN ("_divadi-web._tcp.local.") and
// the discovery thread it starts. The server run calls
// `start_advertisement` once it listens and `end_advertisement` when it
// stops; a run that fails in between only releases the responder.
//
// The advertised service: instance "<service>-<id>", host
// "<id>.<service>.<bridge domain>.", the run's bound port, and the TXT
// entries id, service, root (the bundle's root hash) and namespace, in this
// order. The responder publishes each interface's own addresses.
//
// None of the failures here reaches the bridge's failure texts: a run whose
// responder cannot start, register or browse serves without advertisement
// and discovery.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/config.hpp"
#include "platform/mdns/responder.hpp"
#include "platform/threads/owned_thread.hpp"

namespace browser_bridge::server {

inline constexpr std::string_view bridge_service_type = "_divadi-web._tcp.local.";

using ResponderFactory = std::function<core::Result<std::unique_ptr<platform::mdns::MdnsResponder>>()>;

// A run's responder and the discovery thread that reads its browse. The
// responder is released first, so that its closed browse ends the thread
// before the thread is joined.
struct Advertisement {
  platform::OwnedThread discovery;
  std::unique_ptr<platform::mdns::MdnsResponder> responder;
};

// The advertised record of an identity that holds a bundle.
[[nodiscard]] platform::mdns::ServiceRecord advertised_record(const Identity& identity, std::uint16_t port);

// Registers the run's advertisement, browses for the bridges and starts the
// discovery thread with a weak reference to `bridge`. None when the bridge
// has a test bind address, the identity no bundle, or a step fails (the
// responder then released).
[[nodiscard]] std::optional<Advertisement> start_advertisement(
    const Identity& identity, std::uint16_t port, const std::shared_ptr<BridgeShared>& bridge,
    const ResponderFactory& make_responder);

// The same with the program's own UDP responder.
[[nodiscard]] std::optional<Advertisement> start_advertisement(
    const Identity& identity, std::uint16_t port, const std::shared_ptr<BridgeShared>& bridge);

// Withdraws the advertisement and ends the browse, whose closed channel
// ends the discovery thread, and joins that thread; nothing for none.
void end_advertisement(std::optional<Advertisement> advertisement);

}  // namespace browser_bridge::server
