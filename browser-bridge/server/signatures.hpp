#pragma once
// ECDSA P-256 with SHA-256 as the bridge and its browsers use it: the
// signature in the fixed 64-byte form (r then s, 32 bytes each, big-endian)
// as standard Base64, never ASN.1 DER; public keys as the 65-byte
// uncompressed point; the bridge's private key as PKCS#8 PEM. Keys are read
// anew for every call and nothing is cached. Pure apart from the secure
// random source; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser-bridge/server/openssl_handles.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t point_length = 65;
inline constexpr std::size_t fixed_signature_length = 64;

// Nothing when `signature` (Base64) is `public_key`'s signature of `message`.
// "Handtekening ongeldig" for a text that is no exact Base64; "Handtekening
// klopt niet" for anything else: a wrong signature, one of another length,
// or a key that is not a 65-byte uncompressed point on the curve.
[[nodiscard]] core::Result<void> verify_signature(std::span<const std::uint8_t> public_key, std::string_view message,
                                                  std::string_view signature);

// The P-256 key pair in the first PEM block of `pem` (any label, the END line
// repeating it), holding PKCS#8; else "Brugsleutel beschadigd".
[[nodiscard]] core::Result<KeyHandle> load_bridge_key(std::string_view pem);

// The Base64 fixed-form signature of `message` with the key in `pem`, fresh
// randomness in each; "Brugsleutel beschadigd" or "Brugtoegang ondertekenen
// mislukt".
[[nodiscard]] core::Result<std::string> sign_with_bridge_key(std::string_view pem, std::string_view message);

// A new P-256 key pair as PKCS#8 PEM ("PRIVATE KEY", 64-character CRLF
// lines); empty when OpenSSL cannot make one.
[[nodiscard]] std::string new_bridge_key_pem();

// The uncompressed public point of a P-256 key; empty when it has none.
[[nodiscard]] std::vector<std::uint8_t> public_point(EVP_PKEY* key);

}  // namespace browser_bridge::server
