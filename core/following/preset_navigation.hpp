#pragma once
// Stepping through the current song's presets during a show: the next or
// previous one, one by id, or a side of an on/off pair. Choosing plans the
// send; only the output's report of the real send moves the position, so a
// step that never went out leaves it where it was. Both run under the
// library lock that the caller holds, as two separate holds: recording
// checks everything again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/live/live_library.hpp"
#include "core/json/value.hpp"
#include "core/presets/trigger_plan.hpp"
#include "core/result.hpp"

namespace core::following {

enum class PairSide { none, on, off };

// One planned send, kept by the output between planning and sending and
// handed back unchanged once it went out.
struct SentPreset {
  std::string song_id;
  std::string chosen_preset_id;
  std::string sent_preset_id;        // the chosen preset, or its off-preset for the off side
  std::optional<std::size_t> index;  // of the chosen preset among the song's attached presets
  PairSide side = PairSide::none;
  std::uint64_t generation = 0;

  bool operator==(const SentPreset&) const = default;
};

struct Navigation {
  presets::Plan plan;
  std::optional<SentPreset> sent;  // none when no preset was chosen
  json::Value answer;              // {index, paired_on, preset_id, preset_name}
};

// -1 or 1 when `value` is that JSON integer; a fraction such as 1.0 is none.
[[nodiscard]] std::optional<int> direction_from_value(const json::Value& value);

// The index one step from `current` in a list of `count`, wrapping round
// the ends with `wrap`. Without a current index a step forward enters at the
// first and a step back at the last, which needs `wrap` like every step past
// an end.
[[nodiscard]] Result<std::size_t> step_index(std::optional<std::size_t> current, int direction, std::size_t count,
                                             bool wrap);

// The compact text of what navigation depends on: the current song with its
// preset list, every listed preset and device, and the trigger settings.
[[nodiscard]] std::string preset_context_value(const live::LiveLibrary& live);

// Chooses what `request` ({id, direction, preset_id, pair_action}) asks to
// send and plans it. `generation` is the output's song selection count; a
// new one, or a changed context, starts the memory afresh. Never saves.
[[nodiscard]] Result<Navigation> navigate_preset(live::LiveLibrary& live, const json::Value& request,
                                                 std::uint64_t generation);

// Takes a send that went out into the memory (and the preset cursor), when
// it still fits the library and selection it was planned for; otherwise
// does nothing.
void record_sent_preset(live::LiveLibrary& live, const SentPreset& sent);

}  // namespace core::following
