#pragma once
// The discovery beacon: one UDP datagram a band device broadcasts about
// every 1.5 s to say where its session listener is. Compact JSON with the
// members in exactly this order; a receiver also takes the four values as an
// array in that order.
//
// Thread rule: plain values and pure functions.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "peer/config/seed.hpp"

namespace peer {

struct Beacon {
  std::uint8_t version = 1;
  std::string id;          // the sender's library actor
  std::string group;       // the band's discovery group; empty without a band key
  std::uint16_t port = 0;  // where the sender's session listener is bound
  friend bool operator==(const Beacon&, const Beacon&) = default;
};

inline constexpr std::uint16_t session_port = 17768;
inline constexpr std::uint16_t discovery_port = 17769;
// The receive buffer: a longer datagram never reads whole.
inline constexpr std::size_t max_beacon_bytes = 1'024;
inline constexpr std::chrono::milliseconds beacon_interval{1'500};

[[nodiscard]] std::string beacon_text(const Beacon& beacon);

// A datagram read as a beacon: all four members, none unknown or given
// twice, each of its type and range, only white space around; none otherwise.
[[nodiscard]] std::optional<Beacon> read_beacon(std::string_view datagram);

struct Announcement {
  std::string id;
  Seed address;  // the sender's address with the beacon's port
};

// What a received datagram announces, when it comes from a local address
// and is a beacon of this band (`group`, compared byte for byte) from
// another device (`own_id`) with a UUID id and a port of at least 1024.
// Anything else is dropped without a trace.
[[nodiscard]] std::optional<Announcement> accept_beacon(const std::array<std::uint8_t, 4>& sender,
                                                        std::string_view datagram, std::string_view own_id,
                                                        std::string_view group);

}  // namespace peer
