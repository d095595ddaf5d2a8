#pragma once
// The member-profile journal step: the devices compare digests of their
// whole journals and exchange the journals only when the digests differ;
// each merges the peer's entries and saves a changed journal. A transport
// failure, or a message that cannot be read, ends the step quietly: the
// next session tries again.

#include <memory>

#include "peer/steps/session_step.hpp"

namespace peer {

[[nodiscard]] std::unique_ptr<SessionStep> make_profile_journal_step();

}  // namespace peer
