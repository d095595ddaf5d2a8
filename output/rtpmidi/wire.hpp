#pragma once
// The AppleMIDI session packets and the RTP-MIDI data packet, as bytes.
// Every layout must match the bytes that RTP-MIDI peers expect: big-endian
// integers, the 0xFF 0xFF signature before every session command.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/text/uuid.hpp"

namespace output::rtpmidi {

inline constexpr std::string_view session_name = "DIVADI Zezododa";
inline constexpr std::size_t clock_packet_size = 36;
inline constexpr std::size_t max_midi_bytes = 4095;

// The random values of one session, taken from one version-4 UUID.
struct Identity {
  std::uint32_t token = 0;
  std::uint32_t ssrc = 1;  // never 0
  std::uint16_t first_sequence = 0;
  std::uint64_t time_offset = 0;
};
[[nodiscard]] Identity identity_from_uuid(const core::text::Uuid& uuid);

// "IN" or "BY": 32 bytes with the session name.
[[nodiscard]] std::array<std::uint8_t, 32> session_packet(std::string_view command, std::uint32_t token,
                                                          std::uint32_t ssrc);
[[nodiscard]] std::array<std::uint8_t, clock_packet_size> clock_packet(std::uint32_t ssrc, std::uint8_t count,
                                                                       std::uint64_t t1, std::uint64_t t2,
                                                                       std::uint64_t t3);
// One command list of 1 to 4095 bytes, no recovery journal; the caller
// checks the length.
[[nodiscard]] std::vector<std::uint8_t> data_packet(std::uint16_t sequence, std::uint32_t timestamp, std::uint32_t ssrc,
                                                    std::span<const std::uint8_t> midi);

// A session command as read: its two letters and, from 16 bytes on, the
// SSRC at offset 12. The span is not kept.
struct Command {
  std::array<char, 2> letters{};
  std::uint32_t version = 0;
  std::uint32_t token = 0;
  std::optional<std::uint32_t> ssrc;
};
[[nodiscard]] std::optional<Command> read_command(std::span<const std::uint8_t> datagram);

struct ClockPacket {
  std::uint32_t ssrc = 0;
  std::uint8_t count = 0;
  std::array<std::uint64_t, 3> stamps{};
};
// Only an exact 36-byte "CK".
[[nodiscard]] std::optional<ClockPacket> read_clock(std::span<const std::uint8_t> datagram);

}  // namespace output::rtpmidi
