/*
 * Checks a browser's grant and its answer to the session's challenge, stopping at the first
 * failure with that step's message. A grant passes the plain tests of size, claims and times
 * before the issuer's certificate chain is checked, and the public key from that chain then checks
 * the signature over the payload. The browser's proof is checked separately, with the key the
 * caller passes.
 */
#include "browser-bridge/server/grant_checks.hpp"

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/crypto/sha256.hpp"
#include "core/text/base64.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;

// Needs identity.bundle to be set, which verify_grant tests first. The clock tolerance applies to
// the start only: a grant issued slightly ahead of now passes, while one whose expires equals now
// has ended.
bool current_for(const Claims& c, const Identity& identity, std::uint64_t now) {
  return c.version == 1 && c.namespace_ == identity.bundle->namespace_ && c.service == identity.service &&
         c.issued <= now + clock_tolerance && c.expires > now && c.expires <= latest_end(c.issued) &&
         core::text::is_uuid_text(c.id) && core::text::is_uuid_text(c.browser);
}

// Claims that name a member fail here, whatever the certificate says.
bool scope_matches(const CertificateScope& scope, const Claims& c) {
  return scope.namespace_ == c.namespace_ && scope.service == c.service && scope.id == c.issuer && !c.member;
}

}  // namespace

core::Result<Claims> verify_grant(const Grant& grant, const Identity& identity, std::uint64_t now) {
  if (grant.payload.size() > max_payload || grant.certificate.size() > max_certificate ||
      grant.intermediate.size() > max_certificate)
    return fail(messages::grant_too_large);
  auto claims = parse_claims(grant.payload);
  if (!claims) return fail(messages::grant_invalid);
  if (!identity.bundle) return fail(messages::bridge_not_set_up);
  if (!current_for(*claims, identity, now)) return fail(messages::grant_expired);
  // The issuer and service come from claims not yet proved. They only choose the host name the
  // chain has to certify; the signature check below then ties the claims to that certificate's
  // key.
  CORE_TRY(const auto issuer, verify_signer(grant, identity, claims->issuer, claims->service, now));
  if (!scope_matches(issuer.scope, *claims)) return fail(messages::grant_scope_mismatch);
  CORE_CHECK(verify_signature(issuer.public_key, signed_message(grant_tag, {grant.payload}), grant.signature));
  const auto key = core::text::base64_decode(claims->public_key);
  // The leading byte 4 marks an uncompressed curve point.
  if (!key || key->size() != point_length || (*key)[0] != 4) return fail(messages::browser_key_invalid);
  return std::move(claims).value();
}

core::Result<BridgeCertificate> verify_signer(const Signed& record, const Identity& identity, std::string_view issuer,
                                              std::string_view service, std::uint64_t now) {
  return verify_bridge_certificate(identity.bundle->root, record.intermediate, record.certificate,
                                   bridge_host_name(issuer, service), now);
}

std::string browser_proof_message(std::string_view payload, std::string_view bridge_id, std::string_view epoch,
                                  std::string_view nonce) {
  // The payload's hash ties the proof to this one grant.
  return signed_message(browser_proof_tag, {bridge_id, epoch, nonce, core::crypto::sha256_hex(payload)});
}

core::Result<void> verify_browser_proof(std::string_view payload, std::string_view public_key,
                                        std::string_view bridge_id, std::string_view epoch, std::string_view nonce,
                                        std::string_view proof) {
  const auto key = core::text::base64_decode(public_key);
  if (!key) return fail(messages::browser_key_invalid);
  return verify_signature(*key, browser_proof_message(payload, bridge_id, epoch, nonce), proof);
}

}  // namespace browser_bridge::server
