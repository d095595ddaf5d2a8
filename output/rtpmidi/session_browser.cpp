/*
 * Keeps the table of found sessions in step with discovery. absorb_discoveries takes events from
 * the channel in bounded batches; a resolution rewrites one entry and a removal erases one.
 */
#include "output/rtpmidi/session_browser.hpp"

#include <optional>

#include "output/routes/limits.hpp"
#include "output/routes/local_address.hpp"

namespace output::rtpmidi {
namespace {

namespace mdns = platform::mdns;

std::optional<core::text::Ipv4> lowest_local(const std::vector<mdns::IpAddress>& addresses) {
  std::optional<core::text::Ipv4> lowest;
  for (const auto& a : addresses) {
    const auto* v4 = std::get_if<core::text::Ipv4>(&a);
    if (v4 == nullptr || !is_local_ipv4(*v4)) continue;
    if (!lowest || *v4 < *lowest) lowest = *v4;
  }
  return lowest;
}

void resolved(SessionTable& table, const mdns::ServiceResolved& event) {
  // Erasing first frees the name's own place, so in a full table of 32 a known name can return
  // while a new one is refused. It also drops the old address when no local one is left.
  table.erase(event.full_name);
  const auto host = lowest_local(event.addresses);
  if (!host || table.size() >= max_discovered_sessions) return;
  table.emplace(event.full_name, DiscoveredSession{event.full_name, *host, event.port});
}

}  // namespace

void absorb_discoveries(SessionBrowser& browser) {
  for (std::size_t taken = 0; taken < max_events_per_absorb; ++taken) {
    auto event = browser.events->try_receive();
    if (!event) return;
    if (const auto* r = std::get_if<mdns::ServiceResolved>(&*event)) {
      resolved(browser.table, *r);
    } else if (const auto* gone = std::get_if<mdns::ServiceRemoved>(&*event)) {
      browser.table.erase(gone->full_name);
    }
  }
}

}  // namespace output::rtpmidi
