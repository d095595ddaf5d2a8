#pragma once
// The bridge's PKCS#10 certificate request (RFC 2986) that the web service
// answers with a certificate bundle: the bridge key's public point, the
// bridge host name as the only subject alternative name (not critical, no
// other extension), a fixed subject that carries nothing of the bridge, and
// the DER ECDSA signature X.509 requires. Built anew at each call; reads only
// the identity and changes nothing; any thread.

#include <string>

#include "browser-bridge/server/config.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// The request as PEM ("CERTIFICATE REQUEST", 64-character CRLF lines).
[[nodiscard]] core::Result<std::string> create_certificate_request(const Identity& identity);

}  // namespace browser_bridge::server
