#pragma once
// A UDP socket on this computer's loopback interface, for the datagrams to
// and from the sibling apps. The socket closes when the object goes.
//
// Thread rule: one thread uses a socket at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace output {

inline constexpr std::uint32_t loopback_ipv4 = 0x7F000001;  // 127.0.0.1, host order

struct Datagram {
  std::uint32_t address = 0;  // the sender's IPv4 address, host order
  std::uint16_t port = 0;
  std::string bytes;
};

enum class ReceiveError { would_block, failed };

class UdpSocket {
 public:
  explicit UdpSocket(int fd) : fd_(fd) {}
  UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // The system's error text when it fails.
  [[nodiscard]] core::Result<void> make_nonblocking();
  // True when the whole datagram went to 127.0.0.1 `port`.
  [[nodiscard]] bool send_to_loopback(std::uint16_t port, std::string_view bytes);
  // One datagram of at most `limit` bytes (a longer one is cut to it); an
  // interrupted receive counts as would-block.
  [[nodiscard]] core::Expected<Datagram, ReceiveError> receive(std::size_t limit);
  // Waits up to `milliseconds` for a datagram: true when one is readable,
  // false when the time ran out, none when the wait failed or the socket
  // is no longer usable.
  [[nodiscard]] std::optional<bool> wait_readable(int milliseconds);
  [[nodiscard]] std::uint16_t local_port() const;

 private:
  int fd_;
};

// A socket bound to `address` (host order) and `port` (0: the system
// chooses); the system's error text when it cannot be made.
[[nodiscard]] core::Result<UdpSocket> bind_loopback_udp(std::uint32_t address, std::uint16_t port);

// True for 127.0.0.0/8.
[[nodiscard]] constexpr bool is_loopback_ipv4(std::uint32_t address) { return (address >> 24) == 127; }

}  // namespace output
