#pragma once
// The agenda step: both devices state the digest of their cached online
// agenda and send the caches only when the digests differ; each keeps what
// the library's store rule makes of the copy it received.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_agenda_step();

}  // namespace peer
