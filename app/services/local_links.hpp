#pragma once
// The records of the local endpoints that advertise themselves through a
// file in the data folder: the assistant's tool link (`mirl-local.json`),
// the local onboarding link (`onboarding-local.json`) and the companion
// endpoint (`companion.json`). This version starts none of them, so they
// hold nothing; each one's issue fills it with its registration, whose last
// release stops the endpoint and deletes its file while it still holds its
// key.

namespace app {

struct MirlLinkRuntime {};
struct OnboardingRuntime {};
struct CompanionRegistration {};

}  // namespace app
