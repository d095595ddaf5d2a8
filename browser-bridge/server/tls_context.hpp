#pragma once
// The TLS configuration of the bridge's HTTPS server, built afresh for each
// serving run from the stored bundle and key: the leaf, then the
// intermediate (the band root is never sent), no client certificates, TLS
// 1.3 with OpenSSL's default suites and TLS 1.2 with the ECDHE suites of
// AES-GCM and ChaCha20-Poly1305 only. ALPN picks only "http/1.1":
// the server speaks no HTTP/2, so a client that offers only "h2" gets no
// protocol chosen and may fall back.

#include <memory>

#include <boost/asio/ssl/context.hpp>

#include "browser-bridge/server/config.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

// "Brugcertificaat ongeldig", "Brugsleutel beschadigd", or "TLS voor lokale
// brug kan niet starten" when OpenSSL refuses the parts (a key that does
// not fit the leaf, say).
[[nodiscard]] core::Result<std::shared_ptr<boost::asio::ssl::context>> tls_context(const Identity& identity,
                                                                                   const Bundle& bundle);

}  // namespace browser_bridge::server
