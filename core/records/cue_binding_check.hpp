#pragma once
// The checks of the band's MIDI role binding.

#include "core/records/cue_records.hpp"
#include "core/result.hpp"

namespace core::records {

inline constexpr std::size_t max_transfers = 128;

// The group is 32 hexadecimal digits, then the ownership check.
[[nodiscard]] Result<void> validate_cue_binding(const CueBinding& binding);

// The root and every hand-over's id and new holder are UUID texts, and each
// hand-over starts from the holder before it; ids and holders are compared
// as exact texts, so two spellings of one UUID are two holders.
[[nodiscard]] Result<void> validate_midi_ownership(const Ownership& ownership);

}  // namespace core::records
