#pragma once
// The check of a preset on its own, before it is stored or planned: sizes,
// texts, the form of its links, its steps and their messages.

#include <span>
#include <string>

#include "core/presets/preset.hpp"
#include "core/result.hpp"

namespace core::presets {

// True when some text of `ids` is not a UUID text; false for an empty list.
[[nodiscard]] bool any_invalid_id(std::span<const std::string> ids);

// Nothing, or the first failure in this order: the links ("Ongeldige
// presetkoppelingen" for more than 128 attached ids or OSC messages or an
// attached id that is no UUID text, then each OSC message's check), the
// paired off-preset's id, the preset's own texts and sizes ("Ongeldig
// MIDI-preset"), then each step's target and delay ("Ongeldig presetdoel of
// wachttijd") and message. Whether a step's device exists is not asked here.
[[nodiscard]] Result<void> validate_preset(const Preset& preset);

}  // namespace core::presets
