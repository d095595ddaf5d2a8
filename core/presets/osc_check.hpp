#pragma once
// The one rule for an OSC message that goes to gear, applied wherever one is
// checked, sent or imported.

#include "core/presets/osc.hpp"
#include "core/result.hpp"

namespace core::presets {

// Nothing, or "Ongeldig OSC-bericht": the device 1 to 160 characters, the
// address 1 to 256 characters starting with "/" and without white space, at
// most 14 further arguments and those only after a first one, strings of at
// most 1,024 characters and finite floats; texts without control characters.
[[nodiscard]] Result<void> validate_osc(const Osc& osc);

}  // namespace core::presets
