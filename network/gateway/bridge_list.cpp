/*
 * Turns resolved and removed services into changes of `GatewayState::bridges`. The list is keyed
 * by address when a bridge enters and by full name when one leaves, so one service with several
 * addresses holds several entries and loses them together. `bridges_lock` guards the list.
 */
#include "network/gateway/bridge_list.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "core/text/lan_address.hpp"
#include "platform/mdns/txt_entries.hpp"

namespace network::gateway {
namespace {

sockaddr_in socket_address(const core::text::Ipv4& address, std::uint16_t port) {
  sockaddr_in socket{};
  socket.sin_family = AF_INET;
  // The four address bytes are already in network order and are copied as they are; only the port
  // needs converting.
  std::memcpy(&socket.sin_addr.s_addr, address.data(), address.size());
  socket.sin_port = htons(port);
  return socket;
}

// Copies the shared pointer under the lock and calls after releasing it, so the function stays
// alive even if it is replaced meanwhile.
void call_change_listener(GatewayState& state) {
  std::shared_ptr<std::function<void()>> listener;
  {
    const std::lock_guard lock(state.change_listener_lock);
    listener = state.change_listener;
  }
  if (listener && *listener) (*listener)();
}

// A first sighting is neither known nor stale: it raises the revision but leaves routes alone. The
// same name with a new epoch is stale and not known, so both happen. An unchanged repeat does
// neither.
void enter(GatewayState& state, BridgeEntry entry) {
  bool known = false;
  bool stale = false;
  {
    const std::lock_guard lock(state.bridges_lock);
    for (const auto& listed : state.bridges) {
      if (!same_address(listed.addr, entry.addr)) continue;
      known = known || listed.epoch == entry.epoch;
      stale = stale || listed.name != entry.name || listed.epoch != entry.epoch;
    }
    // Erasing before the size check lets a listed bridge be announced again when all 16 places are
    // taken.
    std::erase_if(state.bridges, [&](const BridgeEntry& listed) { return same_address(listed.addr, entry.addr); });
    if (state.bridges.size() < most_bridges) state.bridges.push_back(std::move(entry));
  }
  if (stale) {
    ++state.generation;
    clear_route(state);
  }
  if (!known) {
    ++state.availability_revision;
    call_change_listener(state);
  }
}

}  // namespace

void enter_resolved_bridge(GatewayState& state, const platform::mdns::ServiceResolved& service, std::string_view group,
                           const std::optional<std::string>& own_full_name) {
  if (platform::mdns::txt_value(service.txt, "group") != group || service.port < lowest_bridge_port) {
    remove_bridge(state, service.full_name);
    return;
  }
  if (own_full_name == service.full_name) return;
  // A service without an epoch is compared as one whose epoch is empty.
  const std::string epoch = platform::mdns::txt_value(service.txt, "epoch").value_or("");
  for (const auto& address : service.addresses) {
    const auto* ipv4 = std::get_if<core::text::Ipv4>(&address);
    if (ipv4 == nullptr || !core::text::is_lan_address(*ipv4)) continue;
    enter(state, BridgeEntry{service.full_name, epoch, socket_address(*ipv4, service.port)});
  }
}

void remove_bridge(GatewayState& state, std::string_view full_name) {
  const std::lock_guard lock(state.bridges_lock);
  // A name that is not listed leaves the generation and the route untouched.
  if (std::erase_if(state.bridges, [&](const BridgeEntry& listed) { return listed.name == full_name; }) == 0) return;
  ++state.generation;
  clear_route(state);
}

}  // namespace network::gateway
