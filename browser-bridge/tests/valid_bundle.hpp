#pragma once
// The bundle the web service would send for a test bridge: every member as
// acceptance wants it.

#include <string>

#include "browser-bridge/server/bundle_acceptance.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/config.hpp"
#include "browser-bridge/tests/test_pki.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/value.hpp"

namespace browser_bridge::testing {

// The band root's fingerprint as the web service names it: the lower-case
// hex SHA-256 of the root certificate's DER.
inline std::string root_hash_of(const std::string& root_pem) {
  const auto root = *server::parse_certificate_pem(root_pem);
  return core::crypto::sha256_hex(std::string_view(reinterpret_cast<const char*>(root.data()), root.size()));
}

inline server::Bundle bundle_for(const TestBand& band, const TestBridge& bridge, std::string role = "library") {
  const auto hash = root_hash_of(band.root());
  return {std::string(server::bundle_protocol),
          bridge.id,
          bridge.host,
          "band-namespace",
          "setlist",
          std::move(role),
          bridge.certificate,
          band.intermediate(),
          band.root(),
          hash,
          *server::certificate_expiry(bridge.certificate) * 1000,
          server::profile_path(hash)};
}

// The identity of `bridge` without a bundle.
inline server::Identity bare_identity(const TestBridge& bridge) {
  return {bridge.id, "setlist", bridge.key, std::nullopt};
}

}  // namespace browser_bridge::testing
