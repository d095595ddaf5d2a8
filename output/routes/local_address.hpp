#pragma once
// The addresses that output may reach: this machine and the private ranges
// of a band's own network, never a network or broadcast address.

#include "core/text/ipv4.hpp"

namespace output {

// Last octet 1 to 254, inside 10.0.0.0/8, 127.0.0.0/8, 172.16.0.0/12,
// 192.168.0.0/16 or 169.254.0.0/16.
[[nodiscard]] bool is_local_ipv4(const core::text::Ipv4& address);

}  // namespace output
