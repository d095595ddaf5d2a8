#pragma once
// Making leader stamps, and keeping the newer of the kept stamp and one that
// arrives from another device. A stamp made here is always newer than the
// one before it, even when the wall clock went back.

#include <optional>
#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::following {

// The stamp a device starts with: milliseconds 1, so that any stamp the
// clock makes outranks it, and the leader's id as the choice. The id must be
// a UUID text ("Leidende nummerkeuze ongeldig").
[[nodiscard]] Result<Leader> initial_leader_stamp(std::string_view leader_id);

// The stamp after `previous` (none: the first from the clock) with a new
// choice id. "Leidende nummerkeuze ongeldig" for an invalid previous stamp,
// a leader id that is no UUID or a clock past the stamps' range;
// "Leiderkeuzeklok is vol" when the counter cannot rise within the
// previous stamp's millisecond.
[[nodiscard]] Result<Leader> next_leader_stamp(const std::optional<Leader>& previous, std::string_view leader_id,
                                               text::PlatformInputs& platform);

// Takes `received` in place of `kept` unless the kept stamp is newer; gives
// whether it was taken. A stamp from another device is checked first: an
// invalid one answers "Leidende nummerkeuze ongeldig" and `kept` stays.
[[nodiscard]] Result<bool> keep_newer_stamp(std::optional<Leader>& kept, const Leader& received);

}  // namespace core::following
