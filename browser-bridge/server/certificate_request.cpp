/*
 * Builds a signed certificate request for the bridge's key and host name and returns it as PEM.
 * The key is loaded and the name checked first; then `fill_request` sets the version, subject, key
 * and name extension, the request is signed, and the DER bytes are wrapped as text. The OpenSSL
 * objects are held by handles, apart from two in `alternative_name` whose ownership moves step by
 * step.
 */
#include "browser-bridge/server/certificate_request.hpp"

#include <openssl/x509v3.h>

#include <algorithm>
#include <vector>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;

using RequestHandle = std::unique_ptr<X509_REQ, OpenSslFree<X509_REQ, X509_REQ_free>>;
using ExtensionHandle = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION, X509_EXTENSION_free>>;
using NamesHandle = std::unique_ptr<GENERAL_NAMES, OpenSslFree<GENERAL_NAMES, GENERAL_NAMES_free>>;

// Frees the list but not its elements: the one extension in it belongs to its own handle, and
// freeing it here as well would free it twice.
void free_extension_list(STACK_OF(X509_EXTENSION) * list) { sk_X509_EXTENSION_free(list); }
using ExtensionListHandle =
    std::unique_ptr<STACK_OF(X509_EXTENSION), OpenSslFree<STACK_OF(X509_EXTENSION), free_extension_list>>;

bool is_ascii(std::string_view text) {
  // The cast matters where `char` is signed: byte 0xC3 would be negative there and pass as below
  // 0x80.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The subjectAltName extension of one DNS name, not critical.
ExtensionHandle alternative_name(const std::string& host) {
  NamesHandle names(GENERAL_NAMES_new());
  GENERAL_NAME* name = GENERAL_NAME_new();
  ASN1_IA5STRING* text = ASN1_IA5STRING_new();
  // Until they are joined, `name` and `text` have no owner, so this branch frees both; OpenSSL's
  // free functions accept null.
  if (!names || name == nullptr || text == nullptr ||
      ASN1_STRING_set(text, host.data(), static_cast<int>(host.size())) != 1) {
    GENERAL_NAME_free(name);
    ASN1_IA5STRING_free(text);
    return nullptr;
  }
  // `name` owns `text` from here on, so a failed push frees only `name`. After a successful push
  // `names` owns them both.
  GENERAL_NAME_set0_value(name, GEN_DNS, text);
  if (sk_GENERAL_NAME_push(names.get(), name) <= 0) {
    GENERAL_NAME_free(name);
    return nullptr;
  }
  return ExtensionHandle(X509V3_EXT_i2d(NID_subject_alt_name, 0, names.get()));
}

bool fill_request(X509_REQ* request, EVP_PKEY* key, const std::string& host) {
  X509_NAME* subject = X509_REQ_get_subject_name(request);
  const auto* placeholder = reinterpret_cast<const unsigned char*>(certificate_request_name.data());
  auto extension = alternative_name(host);
  ExtensionListHandle extensions(sk_X509_EXTENSION_new_null());
  // Version 1 of a request is encoded as 0. The chain stops at the first failure, so the two
  // handles are tested before the push uses them. Adding the extensions encodes them into the
  // request, which lets both handles free theirs on return.
  return X509_REQ_set_version(request, 0) == 1 &&
         X509_NAME_add_entry_by_NID(subject, NID_commonName, V_ASN1_UTF8STRING, placeholder,
                                    static_cast<int>(certificate_request_name.size()), -1, 0) == 1 &&
         X509_REQ_set_pubkey(request, key) == 1 && extension && extensions &&
         sk_X509_EXTENSION_push(extensions.get(), extension.get()) > 0 &&
         X509_REQ_add_extensions(request, extensions.get()) == 1;
}

}  // namespace

core::Result<std::string> create_certificate_request(const Identity& identity) {
  auto key = load_bridge_key(identity.key);
  if (!key) return fail(messages::own_key_damaged);
  const auto host = bridge_host_name(identity.id, identity.service);
  // The name goes into an IA5String, which holds only ASCII.
  if (!is_ascii(host)) return fail(messages::bridge_name_invalid);
  RequestHandle request(X509_REQ_new());
  // Signing comes last because the signature covers the subject, key and extensions.
  if (!request || !fill_request(request.get(), key->get(), host) ||
      X509_REQ_sign(request.get(), key->get(), EVP_sha256()) <= 0)
    return fail(messages::request_failed);
  // With a null target the call only measures the encoding.
  const int length = i2d_X509_REQ(request.get(), nullptr);
  if (length <= 0) return fail(messages::request_failed);
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  // The encoder moves this pointer past what it writes, so it is a separate variable and `der`
  // keeps its start.
  unsigned char* at = der.data();
  if (i2d_X509_REQ(request.get(), &at) != length) return fail(messages::request_failed);
  return pem_text("CERTIFICATE REQUEST", der);
}

}  // namespace browser_bridge::server
