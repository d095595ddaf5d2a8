#pragma once
// A bridge of a test band with its identity and bundle, and helpers that sign
// claims with its key as a bridge of the band would.

#include <cstdio>
#include <string>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/test_pki.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::testing {

inline constexpr const char* browser_id = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";

// The n-th request id, as a plain 32-digit UUID text.
inline std::string nth_id(std::size_t n) {
  char text[33];
  std::snprintf(text, sizeof text, "%032zx", n);
  return text;
}

inline server::Identity identity_of(const TestBand& band, const TestBridge& bridge,
                                    std::uint64_t bundle_end_ms = (test_now + 30 * 86'400) * 1000ull) {
  server::Bundle bundle{"divadi-browser-tls-1", bridge.id,           bridge.host,
                        "band-namespace",       "setlist",           "library",
                        bridge.certificate,     band.intermediate(), band.root(),
                        std::string(64, 'r'),   bundle_end_ms,       "https://divadi.nl/p"};
  return {bridge.id, "setlist", bridge.key, bundle};
}

// A browser key pair: its PEM and the Base64 of its public point.
struct BrowserKey {
  std::string pem = server::new_bridge_key_pem();
  std::string public_key = core::text::base64_encode(server::public_point(server::load_bridge_key(pem)->get()));
};

inline server::Claims claims_for(const TestBridge& issuer, const std::string& public_key) {
  return {1,
          "6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60",
          browser_id,
          public_key,
          "setlist",
          std::nullopt,
          false,
          "band-namespace",
          issuer.id,
          test_now - 60,
          test_now + 86'400};
}

// A grant or ticket over `payload`, signed by `issuer` under `tag`.
template <class Record>
Record signed_by(const TestBand& band, const TestBridge& issuer, std::string_view tag, const std::string& payload) {
  Record r;
  r.payload = payload;
  r.signature = *server::sign_with_bridge_key(issuer.key, server::signed_message(tag, {payload}));
  r.certificate = issuer.certificate;
  r.intermediate = band.intermediate();
  return r;
}

inline server::Grant sign_grant(const TestBand& band, const TestBridge& issuer, const std::string& payload) {
  return signed_by<server::Grant>(band, issuer, grant_tag, payload);
}

inline server::LocalClaims local_claims_for(const TestBridge& issuer) {
  return {1,
          "7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071",
          browser_id,
          "setlist",
          "library",
          false,
          "band-namespace",
          issuer.id,
          test_now - 60,
          test_now + 86'400};
}

inline server::LocalAccess sign_ticket(const TestBand& band, const TestBridge& issuer, const std::string& payload) {
  return signed_by<server::LocalAccess>(band, issuer, local_access_tag, payload);
}

}  // namespace browser_bridge::testing
