#pragma once
// Signing this device in to the band with the band password under one of
// the fixed member names (login), or changing the fixed member name of a
// device that has a band identity (identity change). The service's native
// login is called once; everything it returns is checked against what the
// device holds before anything is adopted: the LAN band link, the online
// library link (with the cloud worker held), the leader's library (login),
// the suite identity, the mixer app's confirmation (identity change) and
// the completion record. Each adopting step compares before it replaces,
// so a run after a failure passes what is already done; nothing is undone.
//
// Runs under the band-access lock, on a blocking thread; the library lock
// is taken only twice and briefly, never across a network call. The
// password and the stored token go only into the login body.

#include "app/onboarding/services.hpp"

namespace app::onboarding {

enum class FlowMode { login, identity_change };

// {member, state "complete", welcome true}, or the first message.
[[nodiscard]] core::Result<Value> join_band_flow(OnboardingServices& services, const Value& body, FlowMode mode);

}  // namespace app::onboarding
