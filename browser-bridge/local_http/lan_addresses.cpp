/*
 * Lists the computer's IPv4 addresses and picks those that LAN browsers can use. The lister is
 * passed in as a function, so the selection and the JSON output work the same on the system's list
 * and on a given one.
 */
#include "browser-bridge/local_http/lan_addresses.hpp"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "browser-bridge/constants.hpp"
#include "core/text/lan_address.hpp"

namespace browser_bridge::local_http {

using core::text::is_lan_address;

std::optional<std::vector<core::text::Ipv4>> system_interface_addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<core::text::Ipv4> out;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // An interface may have no address at all, and entries of other families such as IPv6 are not
    // sockaddr_in.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    const auto& in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
    core::text::Ipv4 address;
    std::memcpy(address.data(), &in.s_addr, 4);
    out.push_back(address);
  }
  ::freeifaddrs(list);
  return out;
}

bool is_local_host_address(const core::text::Ipv4& address) { return address[0] == 127 || is_lan_address(address); }

std::vector<std::string> lan_ipv4_addresses(const InterfaceAddresses& addresses) {
  std::vector<std::string> out;
  const auto listed = addresses();
  if (!listed) return out;
  for (const auto& address : *listed) {
    if (!is_lan_address(address)) continue;
    auto text = core::text::ipv4_text(address);
    if (std::find(out.begin(), out.end(), text) == out.end() && out.size() < 8) out.push_back(std::move(text));
  }
  std::sort(out.begin(), out.end());
  return out;
}

void add_local_endpoint(core::json::Value& object, const InterfaceAddresses& addresses) {
  object["local_http_port"] = local_http_port;
  object["lan_ipv4"] = lan_ipv4_addresses(addresses);
}

}  // namespace browser_bridge::local_http
