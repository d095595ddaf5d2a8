#pragma once
// MIDI bytes of one plan event as the packets that carry them: one complete
// message per packet, and long SysEx cut into the segmented form of the
// RTP-MIDI payload format (RFC 6295).

#include <cstdint>
#include <span>
#include <vector>

#include "core/result.hpp"

namespace output::codec {

using Bytes = std::vector<std::uint8_t>;

// The complete messages in sending order: channel and system common messages
// with their status byte written out (no running status), each real-time
// byte on its own, ahead of a message it interrupted, and each SysEx whole.
// The bytes must pass the raw MIDI check ("Ongeldige of onvolledige raw
// MIDI-data"); a real-time byte inside a SysEx, which that check allows, is
// refused here.
[[nodiscard]] core::Result<std::vector<Bytes>> encode_midi(std::span<const std::uint8_t> bytes);

// A message of at most 1024 bytes whole; a longer one, which can only be a
// SysEx, as segments of at most 1024 bytes: F0 chunk F0, then F7 chunk F0,
// and last F7 chunk F7, the chunks 1022 bytes but the last.
[[nodiscard]] std::vector<Bytes> segment_sysex(const Bytes& message);

}  // namespace output::codec
