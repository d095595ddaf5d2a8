#pragma once
// The checks a MIDI device and its own destination must pass before the
// library takes them in (saved, imported or loaded from a store).

#include "core/presets/device.hpp"
#include "core/result.hpp"

namespace core::presets {

// Nothing, or "Ongeldige eigen MIDI-bestemming": the id a UUID text, the name
// 1 to 80 characters, not only white space, the transport exactly "rtp_midi"
// or "android_midi".
[[nodiscard]] Result<void> check_own_midi_destination(const Destination& destination);

// The destination's check first, when the device has one; then
// "MIDI-apparaat ongeldig" unless the id is a UUID text, the name 1 to 80
// characters, the channel 1 to 16, the numbering one of the four known texts,
// the port at most 160 characters and the source pair valid. The name is not
// trimmed here; the save action refuses a blank name before.
[[nodiscard]] Result<void> validate_device(const Device& device);

}  // namespace core::presets
