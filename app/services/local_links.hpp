#pragma once
// The records of the local endpoints that advertise themselves through a
// file in the data folder: the assistant's tool link (`mirl-local.json`),
// the local onboarding link (`onboarding-local.json`) and the companion
// endpoint (`companion.json`). This version starts only the companion
// endpoint; each other one's issue fills its record with its registration,
// whose last release stops the endpoint and deletes its file while it still
// holds its key.

#include "network/companion/server.hpp"

namespace app {

struct MirlLinkRuntime {};
struct OnboardingRuntime {};
using network::companion::CompanionRegistration;

}  // namespace app
