#pragma once
// The start of a join (the action "start"): a device without a valid
// online link sends a join request, plain or as the claim of a scanned
// invitation, and keeps the service's reply as its pending pairing with
// the cloud link fingerprint and the library digest of that moment, which
// the approval is checked against later. A request code from the service
// comes back as a QR picture with an 8-digit verification code, and is
// announced on the LAN when discovery can run.
//
// Join and login bodies say `platform` "linux": this build runs on Linux.

#include "app/onboarding/services.hpp"

namespace app::onboarding {

inline constexpr std::string_view join_platform = "linux";

// {id, state, expires_at} and, with a request code, `qr` and `verification`.
[[nodiscard]] core::Result<Value> start_join(OnboardingServices& services, const Value& body);

// The first 8 characters of the lower-case hex SHA-256 of `public_key`.
[[nodiscard]] std::string verification_code(std::string_view public_key);

}  // namespace app::onboarding
