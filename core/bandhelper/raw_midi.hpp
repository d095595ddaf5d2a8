#pragma once
// Raw MIDI as BandHelper writes it: two-digit hexadecimal bytes between
// white space, with line comments ("//") and block comments ("/* */").

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace core::bandhelper {

inline constexpr std::size_t max_raw_midi_text_bytes = 32000;

// The bytes of `text` (at most 32,000 bytes, else "Raw MIDI is te lang").
// Each comment counts as one space; a block comment ends at the first "*/"
// that starts two or more characters after its "/*", and one without that
// end gives "Onvolledig MIDI-commentaar". Every token between Unicode white
// space must be exactly two hexadecimal digits, else "Ongeldig raw
// MIDI-token". The bytes are not judged as MIDI here.
[[nodiscard]] Result<std::vector<std::uint8_t>> raw_midi_bytes(std::string_view text);

}  // namespace core::bandhelper
