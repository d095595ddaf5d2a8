#pragma once
// What the mixer app on this computer asks over the same-computer
// onboarding link: who this device's fixed user is (`identity`), to change
// that name (`identity-change`, the identity change flow), and a browser
// grant of this app's bridge (`bridge`). Each request runs under the
// band-access lock and the command permit, like the onboarding command,
// so the two never overlap. Called on the link's connection threads.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/onboarding/band_access.hpp"
#include "app/onboarding/services.hpp"

namespace app::onboarding {

// `services` is copied per request; `activity` and `band_access` are the
// ones the onboarding command uses.
[[nodiscard]] core::Result<Value> member_identity_ops(OnboardingServices services, AppActivity& activity,
                                                      BandAccessLock& band_access, const Value& request);

// The `identity` answer: the suite profile as {applied true, id, member,
// revision}; else the member file's value unchanged (null when it cannot
// be read within 4,095 bytes; "Toestelidentiteit ongeldig" when it is not
// one JSON value); else null.
[[nodiscard]] core::Result<Value> local_identity(const std::string& folder);

}  // namespace app::onboarding
