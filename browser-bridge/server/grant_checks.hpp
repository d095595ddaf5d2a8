#pragma once
// The checks of a LAN browser's access: is its grant a genuine, current grant
// of this band and app (from whichever bridge of the band issued it), and did
// the browser sign this session's challenge with the grant's key?
//
// Both are pure and take no lock: the session passes a copy of the identity
// it took under the bridge lock and the moment of the check (Unix seconds).

#include <cstdint>
#include <string_view>

#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/config.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// The grant's claims once its sizes, claims, times, chain to the pinned
// band root, issuer's scope, signature and browser key have passed.
[[nodiscard]] core::Result<Claims> verify_grant(const Grant& grant, const Identity& identity, std::uint64_t now);

// Checks `proof` (Base64 fixed-form signature) against the key-proof message:
// the tag, the bridge id, the session's epoch and nonce, and the lower-case
// hex SHA-256 of `payload`, separated by NUL bytes.
[[nodiscard]] core::Result<void> verify_browser_proof(std::string_view payload, std::string_view public_key,
                                                      std::string_view bridge_id, std::string_view epoch,
                                                      std::string_view nonce, std::string_view proof);

// The chain of a grant's or ticket's signer (the bridge `issuer` of
// `service`) checked against the identity's pinned band root; the identity
// must hold a bundle.
[[nodiscard]] core::Result<BridgeCertificate> verify_signer(const Signed& record, const Identity& identity,
                                                            std::string_view issuer, std::string_view service,
                                                            std::uint64_t now);

// The key-proof message a browser signs.
[[nodiscard]] std::string browser_proof_message(std::string_view payload, std::string_view bridge_id,
                                                std::string_view epoch, std::string_view nonce);

}  // namespace browser_bridge::server
