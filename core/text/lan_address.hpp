#pragma once
// Whether an IPv4 address lies on a LAN: the private ranges and the
// link-local one, where band devices and browsers on the same network are.

#include "core/text/ipv4.hpp"

namespace core::text {

// In 10/8, 172.16/12, 192.168/16 or 169.254/16; never loopback.
[[nodiscard]] bool is_lan_address(const Ipv4& address);

}  // namespace core::text
