#pragma once
// The checks of a local access ticket, which reaches this program already
// signed by a bridge of the band, and of the member-profile request that a
// paired browser sends with one. Pure and lock-free: the local session check
// calls `verify_local_access` while it holds the bridge lock, so neither may
// take it.

#include <cstdint>
#include <utility>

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

// A local access ticket that passed `verify_local_access` here. Only the
// checks below make one, so a function that takes it takes no ticket that a
// browser merely sent: the member-profile endpoint picks the profile it
// serves offline by the ticket's claims.
struct ProfileRequest;
class VerifiedTicket : public LocalAccess {
 public:
  // What the check found the ticket to grant.
  [[nodiscard]] const Claims& claims() const { return claims_; }

 private:
  VerifiedTicket(LocalAccess ticket, Claims claims) : LocalAccess(std::move(ticket)), claims_(std::move(claims)) {}
  Claims claims_;
  friend core::Result<VerifiedTicket> verify_ticket(const LocalAccess& ticket, const Identity& identity,
                                                    std::uint64_t now);
  friend core::Result<ProfileRequest> handle_profile_request(const Identity& identity, const Claims& grant,
                                                             const core::json::Value& body, std::uint64_t now);
};

// The ticket as verified, when `verify_local_access` passes it.
[[nodiscard]] core::Result<VerifiedTicket> verify_ticket(const LocalAccess& ticket, const Identity& identity,
                                                         std::uint64_t now);

struct ProfileRequest {
  VerifiedTicket ticket;
  core::json::Value request;  // {method} for GET; {method, body[, if_match]} for PUT
};

// Checks a `member-profile/cloud` body against the session's own grant.
[[nodiscard]] core::Result<ProfileRequest> handle_profile_request(const Identity& identity, const Claims& grant,
                                                                  const core::json::Value& body, std::uint64_t now);

}  // namespace browser_bridge::server
