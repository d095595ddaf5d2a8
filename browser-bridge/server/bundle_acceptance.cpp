/*
 * Decides whether a bundle may replace the one in an identity. The bundle's own claims are
 * compared first, then the pinned root, then the expiry, then the certificate chain, and last the
 * bridge's key and rights. Each check ends the call at its first failure, and the identity is
 * written only after the last.
 */
#include "browser-bridge/server/bundle_acceptance.hpp"

#include <string>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/crypto/sha256.hpp"

namespace browser_bridge::server {

namespace {

core::Result<void> check_installation(const Identity& identity, const Bundle& bundle) {
  if (bundle.protocol != bundle_protocol || bundle.id != identity.id || bundle.service != identity.service ||
      bundle.hostname != bridge_host_name(identity.id, identity.service))
    return core::fail(messages::other_installation);
  CORE_TRY(const auto root, parse_certificate_pem(bundle.root));
  // The hash is taken over the decoded certificate bytes, so line breaks in the PEM text do not
  // alter it. The profile path is derived from that hash and must match too.
  const auto root_hash =
      core::crypto::sha256_hex(std::string_view(reinterpret_cast<const char*>(root.data()), root.size()));
  if (bundle.root_hash != root_hash || bundle.profile_url != profile_path(bundle.root_hash))
    return core::fail(messages::other_installation);
  return {};
}

core::Result<void> check_pinned_trust(const Identity& identity, const Bundle& bundle) {
  // The first bundle sets the pin, so there is nothing to compare yet. Later ones may bring a new
  // leaf or intermediate, but not another root, namespace or role.
  if (!identity.bundle) return {};
  const auto& held = *identity.bundle;
  if (bundle.root_hash != held.root_hash || bundle.namespace_ != held.namespace_ || bundle.role != held.role)
    return core::fail(messages::band_trust_pinned);
  return {};
}

core::Result<void> check_own_key_and_rights(const Identity& identity, const Bundle& bundle,
                                            const BridgeCertificate& certificate) {
  CORE_TRY(const auto key, load_bridge_key(identity.key));
  const auto& scope = certificate.scope;
  // The leaf must hold the public half of the key stored here, or the bridge could not prove the
  // certificate is its own.
  if (certificate.public_key != public_point(key.get()) || scope.id != identity.id ||
      scope.service != identity.service || scope.role != bundle.role || scope.namespace_ != bundle.namespace_)
    return core::fail(messages::not_own_certificate);
  return {};
}

}  // namespace

std::string profile_path(std::string_view root_hash) {
  return "/api/bandapp/v1/browser/profile/" + std::string(root_hash) + ".mobileconfig";
}

core::Result<void> accept_bundle(Identity& identity, Bundle bundle, std::uint64_t now) {
  CORE_CHECK(check_installation(identity, bundle));
  CORE_CHECK(check_pinned_trust(identity, bundle));
  CORE_TRY(const auto not_after, certificate_expiry(bundle.certificate));
  // `expires_at` is in milliseconds and `not_after` in seconds. The division drops the remainder:
  // 1700000000999 gives 1700000000 and matches a certificate that ends in that second.
  if (bundle.expires_at / 1000 != not_after) return core::fail(messages::certificate_duration_wrong);
  CORE_TRY(const auto certificate,
           verify_bridge_certificate(bundle.root, bundle.intermediate, bundle.certificate, bundle.hostname, now));
  CORE_CHECK(check_own_key_and_rights(identity, bundle, certificate));
  identity.bundle = std::move(bundle);
  return {};
}

}  // namespace browser_bridge::server
