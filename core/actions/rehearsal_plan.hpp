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

namespace core {

inline constexpr std::size_t max_rehearsals = 32;

// Every preset of the song's list in order, each step after its own delay,
// on one time line across the presets. Changes nothing.
[[nodiscard]] Result<Rehearsal> rehearsal_plan(std::string request_id, const Song& song,
                                               std::span<const Preset> presets);

// Appends `run` and drops the oldest runs beyond the newest 32.
void append_rehearsal(std::vector<Rehearsal>& history, Rehearsal run);

}  // namespace core
