#pragma once
// Polling a pending join (the action "poll"): asks the service how the
// request stands and, once an administrator approved it, checks what the
// approval delivers against what the device holds (fixed user, online
// link, library digest, band code), carries it out with the cloud worker
// held, records the band identity, reports completion and welcomes the
// device. A poll after `applied` resumes with the band identity, so the
// library is never imported twice; a complete pairing is answered without
// asking the service.

#include "app/onboarding/services.hpp"

namespace app::onboarding {

// Not approved: {id, state, member}; complete: {state "complete", member,
// welcome true}.
[[nodiscard]] core::Result<Value> poll_join(OnboardingServices& services);

}  // namespace app::onboarding
