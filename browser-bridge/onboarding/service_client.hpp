#pragma once
// The program's only client of the web service's onboarding endpoints: one
// blocking HTTPS POST of a JSON body per call, straight to the maker's
// origin (never through the gateway's proxy nor any proxy of the
// environment), no redirect followed, 20 s for the whole exchange, and
// every failure as one Dutch message. Nothing of a call is logged. Any
// thread; callers run it on a blocking pool.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::onboarding {

inline constexpr std::size_t max_request_body_bytes = 48000;
inline constexpr std::size_t max_reply_body_bytes = 262144;

// The endpoint of one of the 13 actions: "/api/bandapp/v1/native/login" for
// "native-login", "/api/bandapp/v1/onboarding/<action>" for the others, on
// the maker's origin; none for any other action.
[[nodiscard]] std::optional<std::string> action_url(std::string_view action);

// Sends `body` for `action`, with "Authorization: Bearer <token>" when a
// token is given, and gives the reply's JSON value for a 2xx status.
// Messages: "Onbekende koppelactie" (another action, or a body whose
// compact text exceeds 48,000 bytes; nothing is sent); "Koppelen niet
// beschikbaar" (the request cannot be formed); "Koppelen heeft internet
// nodig. ..." (no connection, TLS refused, time-out); "Aanmelden is nu niet
// beschikbaar. ..." (404, whatever its body); "Koppelantwoord onderbroken"
// (the reply broke off); "Koppelantwoord te groot" (over 262,144 bytes);
// "Koppelen is nu niet beschikbaar. ..." (a body that is not JSON, at any
// status); another status's string `error` as it is, else "Koppelen is
// tijdelijk niet beschikbaar".
[[nodiscard]] core::Result<core::json::Value> call_onboarding_service(std::string_view action,
                                                                      const std::optional<std::string>& token,
                                                                      const core::json::Value& body);

// `prepare_action` with the identity of `folder`, then the envelope sent
// without a token; a failure to build it sends nothing.
[[nodiscard]] core::Result<core::json::Value> run_action(const std::string& folder, std::string_view action,
                                                         const core::json::Value& payload);

}  // namespace browser_bridge::onboarding
