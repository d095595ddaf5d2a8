#pragma once
// The diagnostics step, the last of a session: at most one request and one
// answer each way. Every transport failure ends only this step, with
// nothing removed or merged.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_diagnostics_step();

}  // namespace peer
