#pragma once
// The soundcheck step: each side tells the other whether it coordinates a
// soundcheck now and keeps the peer's report in its peer-table entry. Every
// transport failure ends only this step.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_soundcheck_step();

}  // namespace peer
