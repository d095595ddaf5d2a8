#pragma once
// The check of the device controls, and the two derivations it holds every
// binding to: the system's key of an input and its action id, both fixed by
// the import source's input name and action number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/presets/controls.hpp"
#include "core/result.hpp"

namespace core::presets {

// The system's key of the input named `source_key`: gestures and song buttons
// by their exact names, "keyboard:" for Bluetooth keys, "midi:cc:N" and
// "midi:note:N" for MIDI controllers and notes 0 to 127, and
// "legacy:device:" with the whole name for every other input.
[[nodiscard]] std::string binding_key_for_source(std::string_view source_key);

// "song:previous" for 5, "song:next" for 6, "midi:send" for 98, none for
// every other number.
[[nodiscard]] std::optional<std::string_view> action_for_code(std::uint16_t code);

// Nothing, or "Ongeldige lokale toestelacties" unless the source device has
// at most 80 characters, the button style is none, "momentary" or "latch",
// there are at most 256 bindings with different keys, and every binding comes
// from a known kind of input (1 to 100 characters) with a non-zero action
// number and carries the key and action derived from them.
[[nodiscard]] Result<void> validate_device_controls(const Controls& controls);

}  // namespace core::presets
