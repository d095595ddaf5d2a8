#pragma once
// MIDI proof runs: a song's attached presets laid out as timed steps with
// their exact bytes, without sending anything, and the bounded history of
// the runs the user recorded.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/records/cue_records.hpp"
#include "core/records/song.hpp"
#include "core/presets/preset.hpp"
#include "core/result.hpp"

namespace core::actions {

inline constexpr std::size_t max_rehearsals = 32;

// Every preset of the song's list in order, each step after its own delay,
// on one time line across the presets. Changes nothing.
[[nodiscard]] Result<records::Rehearsal> rehearsal_plan(std::string request_id, const records::Song& song,
                                                        std::span<const presets::Preset> presets);

// Appends `run` and drops the oldest runs beyond the newest 32.
void append_rehearsal(std::vector<records::Rehearsal>& history, records::Rehearsal run);

}  // namespace core::actions
