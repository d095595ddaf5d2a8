#pragma once
// A BandHelper device's preferences as this device's controls, and the JSON
// form of the local profile that carries them in a bundle.

#include <string>

#include "core/bandhelper/context.hpp"
#include "core/json/value.hpp"
#include "core/library/local_profile.hpp"
#include "core/presets/controls.hpp"
#include "core/result.hpp"

namespace core::bandhelper {

// The button style from `midiButtonStyle` ("1" momentary, "2" latch, else
// "Onbekende MIDI-knopstijl"), then one binding per input preference (keys
// beginning with layoutInput, bluetoothInput, midiInput or flicInput) whose
// action code is not 0, in key order; a value that is no action code gives
// "Toestelactie moet een actie-ID zijn". The controls are checked.
[[nodiscard]] Result<presets::Controls> device_controls(const std::string& source_device, const TextMap& preferences);

// The object of `controls`, `provenance` and `settings`, absent ones as null.
[[nodiscard]] json::Value local_profile_to_json(const library::LocalProfile& profile);

}  // namespace core::bandhelper
