#pragma once
// The two steps that open every band session: the greeting, which learns
// whether both libraries are in the same state, and the library exchange,
// which brings them together when they are not.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_greeting_step();
[[nodiscard]] std::unique_ptr<SessionStep> make_library_step();

}  // namespace peer
