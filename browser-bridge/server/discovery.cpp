/*
 * Keeps the table of bridges found on the LAN in step with mDNS browse events. The watching loop
 * takes events from the channel and passes each to apply_browse_event under the table's lock,
 * which enters or removes entries. A resolved service passes its checks before the table is
 * touched, so a refused announcement leaves an earlier entry for the same id as it was.
 */
#include "browser-bridge/server/discovery.hpp"

#include <chrono>

#include "browser-bridge/server/certificates.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "platform/mdns/txt_entries.hpp"

namespace browser_bridge::server {
namespace {

namespace mdns = platform::mdns;

constexpr std::size_t root_hash_bytes = 64;
constexpr auto longest_wait = std::chrono::seconds(1);

std::string txt_text(const mdns::ServiceResolved& event, std::string_view key) {
  auto value = mdns::txt_value(event.txt, key).value_or("");
  return core::text::utf8::is_valid(value) ? value : "";
}

// 10/8, 127/8, 169.254/16, 172.16/12, 192.168/16.
bool private_ipv4(const core::text::Ipv4& a) {
  // The mask keeps the high four bits of the second byte: 172.31 gives 16 and passes, 172.32 gives
  // 32 and does not.
  return a[0] == 10 || a[0] == 127 || (a[0] == 169 && a[1] == 254) || (a[0] == 172 && (a[1] & 0xF0) == 16) ||
         (a[0] == 192 && a[1] == 168);
}

std::string without_final_dots(std::string host) {
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

void resolved(DiscoveryTable& table, const mdns::ServiceResolved& event) {
  const auto id = txt_text(event, "id");
  const auto service = txt_text(event, "service");
  const auto root = txt_text(event, "root");
  if (!core::text::is_uuid_text(id) || (service != "setlist" && service != "mix")) return;
  if (event.host != bridge_host_name(id, service) + "." || root.size() != root_hash_bytes) return;
  if (event.port < lowest_bridge_port) return;
  // A full table still takes an id it knows, so that entry's port and addresses can be refreshed.
  if (table.size() >= most_discovered_bridges && !table.contains(id)) return;
  BridgeEndpoint found{id, without_final_dots(event.host), event.port, service, root, txt_text(event, "namespace"), {}};
  for (const auto& address : event.addresses) {
    const auto* v4 = std::get_if<core::text::Ipv4>(&address);
    if (v4 != nullptr && private_ipv4(*v4) && found.addresses.size() < most_addresses_kept)
      found.addresses.push_back(*v4);
  }
  table.insert_or_assign(id, std::move(found));
}

}  // namespace

void apply_browse_event(DiscoveryTable& table, const mdns::BrowseEvent& event) {
  if (const auto* r = std::get_if<mdns::ServiceResolved>(&event)) {
    resolved(table, *r);
  } else if (const auto* gone = std::get_if<mdns::ServiceRemoved>(&event)) {
    std::erase_if(table, [&](const auto& entry) { return gone->full_name.find(entry.first) != std::string::npos; });
  }
}

void watch_bridges(std::weak_ptr<BridgeShared> bridge, std::shared_ptr<mdns::EventChannel> events) {
  for (;;) {
    auto held = bridge.lock();
    if (!held || held->closed.load()) return;
    held.reset();  // not kept while waiting, so that the bridge can end meanwhile
    auto event = events->receive_for(longest_wait);
    // Locked again because the bridge may have ended during the wait; an event received then is
    // dropped.
    held = bridge.lock();
    if (!held) return;
    if (!event) {
      // No event means that the wait ran out or the channel closed; only the latter ends the loop.
      if (events->closed()) return;
      continue;
    }
    auto table = held->discovery.lock();
    if (!table.poisoned()) apply_browse_event(*table, *event);
  }
}

}  // namespace browser_bridge::server
