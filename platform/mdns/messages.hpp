#pragma once
// The messages of this folder's multicast sockets, each written here once and
// used by name, so that the browser and the responder cannot drift apart.

#include <string_view>

namespace platform::mdns::messages {

inline constexpr std::string_view browse_already_started = "mDNS browse already started";
inline constexpr std::string_view no_multicast_interface = "no interface takes multicast";

}  // namespace platform::mdns::messages
