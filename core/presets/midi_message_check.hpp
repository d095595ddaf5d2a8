#pragma once
// The one rule for a MIDI message that goes to gear: whatever checks a preset
// step, encodes it for sending or converts an import asks this check, and the
// check hands back the bytes, so checking and encoding cannot disagree.

#include <cstdint>
#include <vector>

#include "core/presets/message.hpp"
#include "core/result.hpp"

namespace core::presets {

// The message's MIDI bytes, or the first failed check's message: the channel
// 1 to 16, each present value at most 127, a bank message with a bank value,
// 1 to 4,096 raw bytes that form a sequence of complete MIDI messages. Bank
// select (MSB, then LSB) comes before a program change.
[[nodiscard]] Result<std::vector<std::uint8_t>> validate_midi_message(const Message& message);
// The same check without the bytes, for checks that keep none: a preset is
// checked at every import and load, and the bytes are made when it is sent.
[[nodiscard]] Result<void> check_midi_message(const Message& message);

}  // namespace core::presets
