#pragma once
// The cue-ownership step: the two devices exchange their view of who holds
// the MIDI role and each merges the peer's into its own. A changed role
// switches the output off before it is saved, so no cue goes out on a role
// this device no longer holds.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_cue_ownership_step();

}  // namespace peer
