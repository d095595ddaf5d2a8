/*
 * Builds and reads the packets byte by byte, independent of the machine's byte order and of struct
 * padding. `put` and `get` do all the multi-byte fields, and neither checks bounds, so each caller
 * must know the size first. The builders work on buffers of known size; the readers test the
 * length before they touch a field and return nothing for a datagram that does not fit.
 */
#include "output/rtpmidi/wire.hpp"

#include <algorithm>

namespace output::rtpmidi {
namespace {

// Most significant byte first: value 2 with width 4 is written as 00 00 00 02.
template <class Out>
void put(Out& out, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

std::uint64_t get(std::span<const std::uint8_t> in, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | in[at + i];
  return value;
}

}  // namespace

// Each field takes its own bytes of the UUID, so no two values overlap. The time offset uses 4
// bytes in a 64-bit field and stays below 2^32, which leaves ample room for adding elapsed time.
Identity identity_from_uuid(const core::text::Uuid& uuid) {
  const std::span<const std::uint8_t> bytes(uuid);
  Identity id;
  id.token = static_cast<std::uint32_t>(get(bytes, 0, 4));
  id.ssrc = static_cast<std::uint32_t>(get(bytes, 4, 4));
  if (id.ssrc == 0) id.ssrc = 1;
  id.first_sequence = static_cast<std::uint16_t>(get(bytes, 8, 2));
  id.time_offset = get(bytes, 10, 4);
  return id;
}

// `command` must have at least two characters. The name's 15 bytes fill offsets 16 to 30, and byte
// 31 stays 0 as its terminator; a name over 16 bytes would run past the array.
std::array<std::uint8_t, 32> session_packet(std::string_view command, std::uint32_t token, std::uint32_t ssrc) {
  std::array<std::uint8_t, 32> out{};
  out[0] = out[1] = 0xFF;
  out[2] = static_cast<std::uint8_t>(command[0]);
  out[3] = static_cast<std::uint8_t>(command[1]);
  put(out, 4, 2, 4);
  put(out, 8, token, 4);
  put(out, 12, ssrc, 4);
  std::copy(session_name.begin(), session_name.end(), out.begin() + 16);
  return out;
}

std::array<std::uint8_t, clock_packet_size> clock_packet(std::uint32_t ssrc, std::uint8_t count, std::uint64_t t1,
                                                         std::uint64_t t2, std::uint64_t t3) {
  std::array<std::uint8_t, clock_packet_size> out{};
  out[0] = out[1] = 0xFF;
  out[2] = 'C';
  out[3] = 'K';
  put(out, 4, ssrc, 4);
  out[8] = count;
  put(out, 12, t1, 8);
  put(out, 20, t2, 8);
  put(out, 28, t3, 8);
  return out;
}

std::vector<std::uint8_t> data_packet(std::uint16_t sequence, std::uint32_t timestamp, std::uint32_t ssrc,
                                      std::span<const std::uint8_t> midi) {
  const auto length = midi.size();
  std::vector<std::uint8_t> out(12);
  out[0] = 0x80;
  out[1] = 0xE1;
  put(out, 2, sequence, 2);
  put(out, 4, timestamp, 4);
  put(out, 8, ssrc, 4);
  // Lengths up to 15 fit in one byte. Longer ones use 12 bits over two bytes with the top bit as a
  // flag: 300 (0x12C) becomes 0x81 0x2C. Above 4095 the length would spill into the flag bits.
  if (length < 16) {
    out.push_back(static_cast<std::uint8_t>(length));
  } else {
    out.push_back(static_cast<std::uint8_t>(0x80 | (length >> 8)));
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  }
  out.insert(out.end(), midi.begin(), midi.end());
  return out;
}

// The letters are not checked, so a "CK" passes too, and its `version` then holds the SSRC from
// offset 4. A missing token reads as 0, a missing SSRC as empty.
std::optional<Command> read_command(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < 8 || datagram[0] != 0xFF || datagram[1] != 0xFF) return std::nullopt;
  Command c;
  c.letters = {static_cast<char>(datagram[2]), static_cast<char>(datagram[3])};
  c.version = static_cast<std::uint32_t>(get(datagram, 4, 4));
  if (datagram.size() >= 12) c.token = static_cast<std::uint32_t>(get(datagram, 8, 4));
  if (datagram.size() >= 16) c.ssrc = static_cast<std::uint32_t>(get(datagram, 12, 4));
  return c;
}

std::optional<ClockPacket> read_clock(std::span<const std::uint8_t> datagram) {
  if (datagram.size() != clock_packet_size || datagram[0] != 0xFF || datagram[1] != 0xFF || datagram[2] != 'C' ||
      datagram[3] != 'K')
    return std::nullopt;
  ClockPacket c;
  c.ssrc = static_cast<std::uint32_t>(get(datagram, 4, 4));
  c.count = datagram[8];
  // The stamps start at 12, 20 and 28; bytes 9 to 11 are padding and are ignored.
  for (std::size_t i = 0; i < 3; ++i) c.stamps[i] = get(datagram, 12 + 8 * i, 8);
  return c;
}

}  // namespace output::rtpmidi
