/*
 * Carries mDNS datagrams over Linux IPv4 sockets and keeps the interface index with them in both
 * directions. A caller lists the interfaces, opens one socket, joins the group on the interfaces
 * it wants, then sends and reads on that one descriptor. IP_PKTINFO control data does the work per
 * interface: on a send it chooses the way out, on a read it names the way in. The functions keep
 * no state between calls.
 */
#include "platform/mdns/multicast_socket.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/files/atomic_write.hpp"

namespace platform::mdns {
namespace {

constexpr const char* mdns_group = "224.0.0.251";

core::Unexpected<core::Failure> os_failure(int error_number) {
  return core::fail(core::files::os_error_text(error_number));
}

}  // namespace

// The outcome of the send is dropped, so a caller can't tell a refused datagram from one that went
// out.
void send_to(int fd, std::span<const std::uint8_t> bytes, const sockaddr_in& to, int interface_index) {
  // The cast is needed because iovec has no const form; sendmsg only reads the bytes.
  iovec piece{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counted when the buffer was sized.
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_ifindex = interface_index;
  std::memcpy(CMSG_DATA(header), &info, sizeof info);
  (void)::sendmsg(fd, &message, MSG_NOSIGNAL);
}

std::vector<MulticastInterface> multicast_interfaces() {
  std::vector<MulticastInterface> out;
  ifaddrs* list = nullptr;
  // A failed lookup gives the same empty list as a machine without a usable interface.
  if (::getifaddrs(&list) != 0) return out;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // The system lists interfaces without an address too, with a null `ifa_addr`, so the null test
    // must come before the family is read.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_MULTICAST) == 0) continue;
    const int index = static_cast<int>(::if_nametoindex(i->ifa_name));
    if (index == 0) continue;
    // The list has one entry per address, so an interface with two IPv4 addresses turns up twice
    // and both must land in one element.
    auto found = std::ranges::find(out, index, &MulticastInterface::index);
    if (found == out.end()) found = out.insert(out.end(), MulticastInterface{index, {}});
    core::text::Ipv4 address;
    std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
    found->addresses.push_back(address);
  }
  ::freeifaddrs(list);
  std::ranges::sort(out, {}, &MulticastInterface::index);
  return out;
}

std::uint64_t monotonic_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

core::Result<Socket> open_mdns_socket(bool port_required) {
  Socket fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return os_failure(errno);
  // The two reuse options must be set before the bind, since that is when the system decides
  // whether the port can be shared.
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  const unsigned char ttl = 255;  // RFC 6762: 255, so receivers can tell a local sender
  const unsigned char loop = 1;   // responders and browsers on this machine count too
  ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  ::setsockopt(fd.get(), IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(mdns_port);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return fd;
  if (port_required) return os_failure(errno);
  // Port 0 lets the system pick a free port.
  any.sin_port = 0;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return os_failure(errno);
  return fd;
}

bool join_group(int fd, int interface_index) {
  ip_mreqn join{};
  ::inet_pton(AF_INET, mdns_group, &join.imr_multiaddr);
  join.imr_ifindex = interface_index;
  // EADDRINUSE means that this socket is already a member on the interface, so joining twice
  // counts as success. errno is read only after a failed call.
  return ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0 || errno == EADDRINUSE;
}

void send_to_group(int fd, std::span<const std::uint8_t> bytes, int interface_index) {
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(mdns_port);
  ::inet_pton(AF_INET, mdns_group, &group.sin_addr);
  send_to(fd, bytes, group, interface_index);
}

std::optional<Datagram> receive_datagram(int fd, std::span<std::uint8_t> buffer) {
  Datagram out;
  iovec piece{buffer.data(), buffer.size()};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = &out.from;
  message.msg_namelen = sizeof out.from;
  message.msg_iov = &piece;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
  if (n < 0) return std::nullopt;  // drained, or an error that the next round sees again
  // An empty datagram gives size 0, which differs from no datagram at all. One longer than the
  // buffer is cut, so the size stays within the buffer.
  out.size = static_cast<std::size_t>(n);
  // Without a packet-info message `interface_index` keeps its 0, which is no valid interface.
  for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
    if (h->cmsg_level != IPPROTO_IP || h->cmsg_type != IP_PKTINFO) continue;
    in_pktinfo info{};
    std::memcpy(&info, CMSG_DATA(h), sizeof info);
    out.interface_index = info.ipi_ifindex;
  }
  return out;
}

}  // namespace platform::mdns
