/*
 * Checks a browser's key and id, then builds the claims, turns them into payload text and signs
 * that text. Input is checked before any random id is drawn, and a failed step returns its message
 * instead of a half-filled grant. The bridge's certificate and intermediate travel in the grant
 * beside the signature.
 */
#include "browser-bridge/server/grants.hpp"

#include <algorithm>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/text/base64.hpp"
#include "core/text/uuid.hpp"
#include "network/random_uuid.hpp"

namespace browser_bridge::server {

using core::fail;

core::Result<Grant> create_grant(const Identity& identity, std::string_view browser_id, std::string_view public_key,
                                 const std::optional<std::string>& member, bool writable, std::uint64_t now) {
  if (!identity.bundle) return fail(messages::fetch_certificate_first);
  const auto key = core::text::base64_decode(public_key);
  if (!key) return fail(messages::browser_key_invalid);
  // The size test comes first, so reading byte 0 is safe even for an empty key; 4 marks an
  // uncompressed point.
  if (key->size() != point_length || (*key)[0] != 4 || !core::text::is_uuid_text(browser_id))
    return fail(messages::browser_identity_invalid);
  if (member) return fail(messages::no_member_rights);
  // No grant without a random id: a failing random source issues none.
  const auto id = network::random_uuid();
  if (!id) return fail(messages::grant_failed);
  const Bundle& bundle = *identity.bundle;
  // `expires_at` is in milliseconds and the claims use seconds: 1,700,000,000,999 becomes
  // 1,700,000,000, rounded down so the grant cannot outlast the bundle.
  const Claims claims{1,
                      core::text::uuid_to_text(*id),
                      std::string(browser_id),
                      std::string(public_key),
                      identity.service,
                      member,
                      writable,
                      bundle.namespace_,
                      identity.id,
                      now,
                      std::min(latest_end(now), bundle.expires_at / 1000)};
  Grant grant;
  grant.payload = claims_text(claims);
  CORE_TRY(grant.signature, sign_with_bridge_key(identity.key, signed_message(grant_tag, {grant.payload})));
  grant.certificate = bundle.certificate;
  grant.intermediate = bundle.intermediate;
  return grant;
}

}  // namespace browser_bridge::server
