#pragma once
// Wire bytes of mDNS messages for the browser's tests.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::mdns::testing {

// An announcement captured from python3-zeroconf: the PTR of
// "Studio._apple-midi._udp.local." (TTL 4500), its SRV (cache flush, TTL
// 120, port 5004, target "studio.local."), an empty TXT and the A record
// 127.0.0.1 of studio.local., with name compression throughout.
inline constexpr std::string_view studio_announcement =
    "0000840000000004000000000b5f6170706c652d6d696469045f756470056c6f63616c00000c0001000011940009065374756469"
    "6fc00cc02e0021800100000078000f00000000138c0673747564696fc01dc02e00108001000011940000c0490001800100000078"
    "00047f000001";

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  auto nibble = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

// The announcement with the PTR's TTL set to `ttl` (its bytes 40 to 43).
inline std::vector<std::uint8_t> studio_with_pointer_ttl(std::uint32_t ttl) {
  auto bytes = from_hex(studio_announcement);
  for (int i = 0; i < 4; ++i) bytes[40 + i] = static_cast<std::uint8_t>(ttl >> (24 - 8 * i));
  return bytes;
}

}  // namespace platform::mdns::testing
