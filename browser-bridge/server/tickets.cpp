/*
 * Decides whether a signed local access ticket is valid for this bridge and turns a profile
 * request carrying one into a call for the app. `verify_local_access` does the checking: sizes,
 * claims, signer and signature, in that order. `verify_ticket` pairs the result with its ticket,
 * and `handle_profile_request` also demands that ticket and session grant belong to the same link.
 */
#include "browser-bridge/server/tickets.hpp"

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/json/canonical.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {
namespace {

namespace json = core::json;
using core::fail;

constexpr std::size_t max_profile_request = 307'200;

// Needs an identity with a bundle, which the caller checks first. The clock tolerance applies to
// the start only: at now = 1000 a ticket issued at 1000 + clock_tolerance still passes, but one
// expiring at 1000 does not. Writable tickets are refused.
bool current_for(const LocalClaims& c, const Identity& identity, std::uint64_t now) {
  return c.version == 1 && c.service == identity.service && c.namespace_ == identity.bundle->namespace_ &&
         c.member == library_role && !c.writable && c.issued <= now + clock_tolerance && c.expires > now &&
         c.expires > c.issued && c.expires <= latest_end(c.issued) && core::text::is_uuid_text(c.id) &&
         core::text::is_uuid_text(c.browser) && core::text::is_uuid_text(c.issuer);
}

// Fills the fields by position, so it must follow their order in Claims. The ticket's `member` is
// not carried over; current_for has already held it to library_role.
Claims claims_of(LocalClaims&& c) {
  return Claims{1,
                std::move(c.id),
                std::move(c.browser),
                {},
                std::move(c.service),
                std::nullopt,
                c.writable,
                std::move(c.namespace_),
                std::move(c.issuer),
                c.issued,
                c.expires};
}

// Unknown names are refused and `if_match` may be absent. The later lookups of ticket, method and
// body are dereferenced without a test and rely on this check.
bool profile_shape(const json::Value& body) {
  if (!body.is_object()) return false;
  for (const auto& [name, value] : body.items())
    if (name != "ticket" && name != "method" && name != "body" && name != "if_match") return false;
  return body.contains("ticket") && body.contains("method") && body.contains("body");
}

// A ticket that passed verification is not writable, so a writable grant does not match it.
bool same_link(const Claims& ticket, const Claims& grant) {
  return ticket.browser == grant.browser && ticket.service == grant.service && ticket.namespace_ == grant.namespace_ &&
         ticket.issuer == grant.issuer && ticket.member == grant.member && ticket.writable == grant.writable;
}

core::Result<json::Value> profile_call(const json::Value& body) {
  // get_ptr gives null when the method is not a string.
  const auto* method = body.find("method")->get_ptr<const std::string*>();
  if (method == nullptr) return fail(messages::profile_method_missing);
  if (*method != "GET" && *method != "PUT") return fail(messages::profile_method_other);
  const json::Value& data = *body.find("body");
  // `body` must be present but null for a GET. An `if_match` sent along is dropped:
  // {"method":"GET","body":null,"if_match":"x"} becomes {"method":"GET"}.
  if (*method == "GET") {
    if (!data.is_null()) return fail(messages::profile_get_with_body);
    return json::Value({{"method", "GET"}});
  }
  if (data.is_null()) return fail(messages::profile_put_without_body);
  json::Value out({{"method", "PUT"}, {"body", data}});
  if (const auto it = body.find("if_match"); it != body.end()) {
    if (!it->is_string()) return fail(messages::profile_if_match);
    out["if_match"] = *it;
  }
  return out;
}

}  // namespace

core::Result<Claims> verify_local_access(const LocalAccess& ticket, const Identity& identity, std::uint64_t now) {
  // Sizes are limited before anything is parsed or any signature is computed.
  if (ticket.payload.size() > max_payload || ticket.signature.size() > max_ticket_signature ||
      ticket.certificate.size() > max_certificate || ticket.intermediate.size() > max_certificate)
    return fail(messages::ticket_too_large);
  auto claims = parse_local_claims(ticket.payload);
  if (!claims) return fail(messages::ticket_invalid);
  if (!identity.bundle) return fail(messages::bridge_not_set_up);
  if (!current_for(*claims, identity, now)) return fail(messages::ticket_expired);
  // Up to here the claims are only what the ticket says. They name the issuer to look for; the
  // comparison with its scope and the signature below must still confirm them.
  CORE_TRY(const auto issuer, verify_signer(ticket, identity, claims->issuer, claims->service, now));
  const auto& scope = issuer.scope;
  if (scope.namespace_ != claims->namespace_ || scope.service != claims->service || scope.id != claims->issuer ||
      scope.role != library_role)
    return fail(messages::ticket_other_user);
  // A ticket may not outlast its issuer's certificate: with not_after at 5000, an end of 5001 is
  // refused.
  if (claims->expires > issuer.not_after) return fail(messages::ticket_other_user);
  // The signature covers the payload text exactly as received, together with the tag, not a text
  // rebuilt from the claims.
  CORE_CHECK(verify_signature(issuer.public_key, signed_message(local_access_tag, {ticket.payload}), ticket.signature));
  return claims_of(std::move(claims).value());
}

core::Result<VerifiedTicket> verify_ticket(const LocalAccess& ticket, const Identity& identity, std::uint64_t now) {
  CORE_TRY(auto claims, verify_local_access(ticket, identity, now));
  return VerifiedTicket(ticket, std::move(claims));
}

core::Result<ProfileRequest> handle_profile_request(const Identity& identity, const Claims& grant,
                                                    const json::Value& body, std::uint64_t now) {
  if (!profile_shape(body)) return fail(messages::profile_shape);
  // Measured on the canonical text, so spacing in the request as sent does not count.
  if (json::canonical_text(body).size() > max_profile_request) return fail(messages::profile_too_large);
  auto ticket = local_access_from_json(*body.find("ticket"));
  if (!ticket) return fail(messages::ticket_invalid);
  CORE_TRY(auto claims, verify_local_access(*ticket, identity, now));
  // A valid ticket is not enough: one from another browser or issuer than the session's grant is
  // refused.
  if (!same_link(claims, grant)) return fail(messages::profile_other_link);
  // Method and body are judged last, so their errors appear only once ticket and link have passed.
  CORE_TRY(auto request, profile_call(body));
  return ProfileRequest{VerifiedTicket(std::move(ticket).value(), std::move(claims)), std::move(request)};
}

}  // namespace browser_bridge::server
