#pragma once
// This computer's IPv4 addresses as the local API tells them: the private
// ones where browsers on the LAN can reach it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/text/ipv4.hpp"

namespace browser_bridge::local_http {

// The IPv4 addresses of this computer's interfaces in the order the system
// reports them; none when they cannot be listed. Tests give a fake list.
using InterfaceAddresses = std::function<std::optional<std::vector<core::text::Ipv4>>()>;
[[nodiscard]] std::optional<std::vector<core::text::Ipv4>> system_interface_addresses();

// In 10/8, 127/8, 169.254/16, 172.16/12 or 192.168/16: a Host the guard takes.
[[nodiscard]] bool is_local_host_address(const core::text::Ipv4& address);

// The listed addresses in 10/8, 172.16/12, 192.168/16 or 169.254/16, at most
// eight distinct ones in list order, then sorted as texts.
[[nodiscard]] std::vector<std::string> lan_ipv4_addresses(const InterfaceAddresses& addresses);

// Sets "local_http_port" (17775) and "lan_ipv4" of `object`.
void add_local_endpoint(core::json::Value& object, const InterfaceAddresses& addresses);

}  // namespace browser_bridge::local_http
