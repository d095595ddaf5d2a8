#pragma once
// The checks of a local access ticket, which reaches this program already
// signed by a bridge of the band, and of the member-profile request that a
// paired browser sends with one. Pure and lock-free: the local session check
// calls `verify_local_access` while it holds the bridge lock, so neither may
// take it.

#include <cstdint>

#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// The ticket's rights as claims (no member, an empty public key) once its
// sizes, claims, times, service rule, chain, issuer's scope, end within its
// certificate's and signature have passed at `now` (Unix seconds).
[[nodiscard]] core::Result<Claims> verify_local_access(const LocalAccess& ticket, const Identity& identity,
                                                       std::uint64_t now);

struct ProfileRequest {
  LocalAccess ticket;
  core::json::Value request;  // {method} for GET; {method, body[, if_match]} for PUT
};

// Checks a `member-profile/cloud` body against the session's own grant.
[[nodiscard]] core::Result<ProfileRequest> handle_profile_request(const Identity& identity, const Claims& grant,
                                                                  const core::json::Value& body, std::uint64_t now);

}  // namespace browser_bridge::server
