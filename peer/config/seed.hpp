#pragma once
// Seed addresses: band devices dialed directly, as IPv4 socket addresses
// written "a.b.c.d:port".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace peer {

// The lowest port a seed may name.
inline constexpr std::uint16_t least_seed_port = 1024;

struct Seed {
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;
  bool operator==(const Seed&) const = default;
};

// Any IPv4 socket address: a listener's, a peer's; seeds are ones too.
using SocketAddress = Seed;

// Four decimal octets (0 to 255, no leading zeros), a colon and a decimal
// port (0 to 65535, leading zeros allowed); nothing around them.
[[nodiscard]] std::optional<Seed> parse_seed(std::string_view text);
[[nodiscard]] std::string seed_text(const Seed& seed);

// 10/8, 127/8, 169.254/16, 172.16/12 or 192.168/16: the addresses a band
// device may have on the local network.
[[nodiscard]] bool is_private_address(const std::array<std::uint8_t, 4>& address);

}  // namespace peer
