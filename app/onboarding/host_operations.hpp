#pragma once
// The administrator's operations (the action "host": a body of `op` and
// `input`), carried out with this device's own online token against the
// web service's onboarding API, which decides who may administer the band.
// "approve" and "revoke" first look the request up and deliver or withdraw
// the browser access that belongs to it, on this bridge or in the mixer
// app; "status" adds the join requests heard on the LAN, "invite" turns
// the invitation address into a QR picture, "log" keeps the log's copy.

#include "app/onboarding/services.hpp"

namespace app::onboarding {

[[nodiscard]] core::Result<Value> host_operation(OnboardingServices& services, const Value& body);

}  // namespace app::onboarding
