#pragma once
// The discovery of the other bridges on the LAN: what one browse event does
// to the discovered bridges table, and the thread that feeds it. The table
// is not filtered by band: its readers tell bands apart by `root` and
// `namespace_`. Only removals take entries out; entries have no age.

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/endpoint.hpp"
#include "platform/mdns/browser.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t most_discovered_bridges = 64;
inline constexpr std::size_t most_addresses_kept = 8;
inline constexpr std::uint16_t lowest_bridge_port = 1024;

using DiscoveryTable = std::map<std::string, BridgeEndpoint>;

// A resolved service enters (or replaces its entry) when its TXT `id` is a
// UUID, its TXT `service` exactly "setlist" or "mix", its host exactly
// "<id>.<service>.<bridge domain>.", its TXT `root` 64 bytes and its port
// 1024 or higher, and the table has room or knows the id; it keeps at most
// 8 of its private IPv4 addresses. A removal takes out every entry whose id
// occurs in the removed full name. TXT entries missing or not UTF-8 count
// as empty. Other events change nothing.
void apply_browse_event(DiscoveryTable& table, const platform::mdns::BrowseEvent& event);

// The discovery thread's body: applies events, each under the table's lock
// (a poisoned lock skips the event), until the channel closes, the bridge's
// closed flag is set or the bridge is gone. It holds the bridge only for
// one pass of at most 1 s.
void watch_bridges(std::weak_ptr<BridgeShared> bridge, std::shared_ptr<platform::mdns::EventChannel> events);

}  // namespace browser_bridge::server
