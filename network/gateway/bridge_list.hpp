#pragma once
// The band bridges found on the LAN (`GatewayState::bridges`) as the service
// loop keeps them from mDNS browse events. A bridge enters only when its TXT
// "group" is this band's, its port is 1024 or higher, and for each of its
// private IPv4 addresses (10/8, 172.16/12, 192.168/16, 169.254/16; never
// loopback, never IPv6); this device's own advertisement never enters.
//
// At most 16 entries, one per address, in insertion order: a bridge
// announced again moves to the end. A bridge at a known address under
// another name or epoch (a restart) makes routes stale; a bridge not seen at
// that address with that epoch before raises the availability revision and
// calls the change listener (after the list's lock is released). A goodbye
// removes every entry of that name and makes routes stale, and so does a
// listed bridge announced again under another group or on a refused port.

#include <optional>
#include <string>
#include <string_view>

#include "core/text/ipv4.hpp"
#include "network/gateway/state.hpp"
#include "platform/mdns/browser.hpp"

namespace network::gateway {

inline constexpr std::size_t most_bridges = 16;
inline constexpr std::uint16_t lowest_bridge_port = 1024;

// `group` is this band's group text; `own_full_name` this device's
// registered advertisement, if any.
void enter_resolved_bridge(GatewayState& state, const platform::mdns::ServiceResolved& service, std::string_view group,
                           const std::optional<std::string>& own_full_name);

void remove_bridge(GatewayState& state, std::string_view full_name);

}  // namespace network::gateway
