#pragma once
// The UDP side that the mDNS browser and responder share: the group
// 224.0.0.251 on port 5353, the IPv4 interfaces that are up and take
// multicast, and datagrams sent to and read from one interface.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "platform/net/socket.hpp"

namespace platform::mdns {

inline constexpr std::uint16_t mdns_port = 5353;

struct MulticastInterface {
  int index = 0;                            // the system's interface index
  std::vector<core::text::Ipv4> addresses;  // its IPv4 addresses, in the system's order
  bool operator==(const MulticastInterface&) const = default;
};

// The IPv4 interfaces that are up and take multicast, by index.
[[nodiscard]] std::vector<MulticastInterface> multicast_interfaces();

[[nodiscard]] std::uint64_t monotonic_ms();

// A non-blocking UDP socket on the mDNS port, shared with other responders
// on this machine, that tells on which interface each datagram came. When
// no other socket lets us share the port it takes any port, unless
// `port_required`: responders then answer us by unicast, and only their
// unsolicited announcements are missed. Failures carry the system's text.
[[nodiscard]] core::Result<Socket> open_mdns_socket(bool port_required);

// Joins the group on the interface; false when the system refuses.
bool join_group(int fd, int interface_index);

// Sends to the group, out of the interface.
void send_to_group(int fd, std::span<const std::uint8_t> bytes, int interface_index);

// Sends to one address, out of the interface.
void send_to(int fd, std::span<const std::uint8_t> bytes, const sockaddr_in& to, int interface_index);

struct Datagram {
  std::size_t size = 0;
  sockaddr_in from{};
  int interface_index = 0;
};

// The next pending datagram into `buffer`; none once none is pending.
[[nodiscard]] std::optional<Datagram> receive_datagram(int fd, std::span<std::uint8_t> buffer);

}  // namespace platform::mdns
