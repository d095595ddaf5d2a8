#pragma once
// The chain check of a bridge's certificates against the band root, and the
// rights (`CertificateScope`) that the web service wrote into a bridge's leaf.
//
// The check keeps no trust store: the caller hands over the root each time,
// and every call decodes the texts and builds its verifier afresh. Callers
// limit the leaf and intermediate to 8192 bytes before they call. Pure; any
// thread. No message says which certificate failed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/x509.h>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

struct CertificateScope {
  std::uint8_t version = 1;
  std::string namespace_;
  std::string service;
  std::string role;
  std::string id;
  bool operator==(const CertificateScope&) const = default;
};

struct BridgeCertificate {
  CertificateScope scope;
  std::vector<std::uint8_t> public_key;  // the leaf's subjectPublicKey bits: the 65-byte point
  // The leaf's notAfter in Unix seconds, as `certificate_expiry` gives it,
  // so that a check of a ticket's end need not decode the leaf again.
  std::uint64_t not_after = 0;
};

// "<id>.<service>." and the bridge domain.
[[nodiscard]] std::string bridge_host_name(std::string_view id, std::string_view service);

// The DER of the first PEM block of `pem`; else "Brugcertificaat ongeldig".
[[nodiscard]] core::Result<std::vector<std::uint8_t>> parse_certificate_pem(std::string_view pem);

// Checks `certificate` through `intermediate` to `root` as a TLS client
// checks a server's for `host`, at `now` (Unix seconds): validity both ends
// included for every certificate but the root, which anchors even when it
// has expired. Then reads and checks the leaf's scope, which must name
// `host` byte for byte.
[[nodiscard]] core::Result<BridgeCertificate> verify_bridge_certificate(std::string_view root,
                                                                        std::string_view intermediate,
                                                                        std::string_view certificate,
                                                                        std::string_view host, std::uint64_t now);

// The certificate's notAfter in Unix seconds.
[[nodiscard]] core::Result<std::uint64_t> certificate_expiry(std::string_view pem);

// The first extension of `leaf` whose object identifier is the scope's.
[[nodiscard]] X509_EXTENSION* find_scope_extension(const X509* leaf);
// The extension value's bytes as the JSON form of a scope.
[[nodiscard]] core::json::Read<CertificateScope> parse_certificate_scope(std::string_view json);

}  // namespace browser_bridge::server
