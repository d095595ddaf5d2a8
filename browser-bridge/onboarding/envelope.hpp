#pragma once
// The signed envelope of a joining device's onboarding actions ("request",
// "claim", "poll", "complete", "native-login"): the device's onboarding id
// and public key, the time, a fresh nonce, the payload and a P-256
// signature over the action, those values and the SHA-256 of the payload's
// compact text as the envelope carries it. Builds nothing else and sends
// nothing. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "browser-bridge/onboarding/identity_file.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding {

// The six signed values joined by NUL bytes: the domain tag (the native
// admission tag for "native-login", else the onboarding tag), the action
// text ("login" for "native-login"), the id, the milliseconds in decimal,
// the nonce and the payload digest (lower-case hexadecimal).
[[nodiscard]] std::string signed_message(std::string_view action, std::string_view browser_id,
                                         std::uint64_t milliseconds, std::string_view nonce,
                                         std::string_view payload_digest);

// The envelope for `action`, built now with the identity of `folder` (made
// on first use; its messages pass through unchanged). "Onbekende
// koppelactie" for an action that is not signed, before anything else;
// "Toestelsleutel ongeldig" when the key is not Base64 of a P-256 PKCS#8
// key pair; "Toestelbewijs mislukt" when no nonce or signature can be made.
[[nodiscard]] core::Result<core::json::Value> prepare_action(const std::string& folder, std::string_view action,
                                                             const core::json::Value& payload);

}  // namespace browser_bridge::onboarding
