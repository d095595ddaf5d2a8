/*
 * Turns the stored PEM certificates and key into a ready OpenSSL server context. The PEM texts are
 * first reduced to DER, then decoded into OpenSSL objects, then installed in one chain of checks,
 * so a refusal at any step returns an error and no half-built context. The ALPN choice is only
 * registered here; OpenSSL calls it later, during handshakes.
 */
#include "browser-bridge/server/tls_context.hpp"

#include <openssl/ssl.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/openssl_handles.hpp"
#include "browser-bridge/server/pem.hpp"

namespace browser_bridge::server {

namespace {

// The bridge's key is ECDSA. Only AEAD suites: the CBC ones of OpenSSL's
// default list leak through padding timing, and every browser the front end
// supports speaks one of these.
constexpr const char* tls12_suites =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305";

// ALPN wire form: a length byte, 8, then the eight characters. A brace list adds no closing zero,
// so sizeof gives exactly 9.
constexpr unsigned char http11[] = {8, 'h', 't', 't', 'p', '/', '1', '.', '1'};

int select_http11(SSL*, const unsigned char** out, unsigned char* out_length, const unsigned char* offered,
                  unsigned int offered_length, void*) {
  unsigned char* chosen = nullptr;
  // Without an overlap the call still points `chosen` at a fallback protocol, so its return value
  // decides, and `out` is set on a match alone.
  if (SSL_select_next_proto(&chosen, out_length, http11, sizeof http11, offered, offered_length) !=
      OPENSSL_NPN_NEGOTIATED)
    return SSL_TLSEXT_ERR_NOACK;
  *out = chosen;
  return SSL_TLSEXT_ERR_OK;
}

CertificateHandle certificate_of(const std::vector<std::uint8_t>& der) {
  // d2i_X509 moves the pointer it is given, hence a local one; undecodable DER gives an empty
  // handle.
  const unsigned char* at = der.data();
  return CertificateHandle(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
}

}  // namespace

core::Result<std::shared_ptr<boost::asio::ssl::context>> tls_context(const Identity& identity, const Bundle& bundle) {
  CORE_TRY(const auto leaf, parse_certificate_pem(bundle.certificate));
  CORE_TRY(const auto intermediate, parse_certificate_pem(bundle.intermediate));
  const auto key_block = first_pem_block(identity.key);
  if (!key_block) return core::fail(messages::bridge_key_damaged);

  auto context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
  SSL_CTX* native = context->native_handle();
  const auto leaf_certificate = certificate_of(leaf);
  const auto intermediate_certificate = certificate_of(intermediate);
  const unsigned char* key_at = key_block->der.data();
  const KeyHandle key(d2i_AutoPrivateKey(nullptr, &key_at, static_cast<long>(key_block->der.size())));
  // The order matters: the handles are tested before use, and the chain certificate attaches to
  // the leaf just installed. add1 takes its own reference, so the local handle may still release
  // its one.
  const bool built = leaf_certificate && intermediate_certificate && key &&
                     SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) == 1 &&
                     SSL_CTX_set_cipher_list(native, tls12_suites) == 1 &&
                     SSL_CTX_use_certificate(native, leaf_certificate.get()) == 1 &&
                     SSL_CTX_add1_chain_cert(native, intermediate_certificate.get()) == 1 &&
                     SSL_CTX_use_PrivateKey(native, key.get()) == 1 && SSL_CTX_check_private_key(native) == 1;
  if (!built) return core::fail(messages::tls_cannot_start);
  SSL_CTX_set_verify(native, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_alpn_select_cb(native, select_http11, nullptr);
  return context;
}

}  // namespace browser_bridge::server
