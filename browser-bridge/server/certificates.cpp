/*
 * Parses and verifies the certificates of a bridge and reads the scope record its leaf carries.
 * `verify_bridge_certificate` decodes three PEM texts, checks the host name, builds the chain to
 * the given root, and only then reads the scope, key and end time out of the leaf. A scope is
 * therefore trusted only after the chain that signs it holds. `certificate_expiry` checks no chain
 * and just reads the end time.
 */
#include "browser-bridge/server/certificates.hpp"

#include <arpa/inet.h>
#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <limits>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/openssl_handles.hpp"
#include "browser-bridge/server/pem.hpp"
#include "core/json/record_table.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::server {
namespace {

namespace json = core::json;
using core::fail;

constexpr auto scope_table = json::record_table<CertificateScope>(
    "CertificateScope", json::Unknown::refuse, 5, json::member("version", &CertificateScope::version),
    json::member("namespace", &CertificateScope::namespace_), json::member("service", &CertificateScope::service),
    json::member("role", &CertificateScope::role), json::member("id", &CertificateScope::id));

CertificateHandle certificate_from(const std::vector<std::uint8_t>& der) {
  const unsigned char* at = der.data();
  CertificateHandle out(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
  // The decoder moves `at` past the certificate it read. If even one byte follows, the pointers
  // differ and the input counts as no certificate.
  if (out && at != der.data() + der.size()) return nullptr;
  return out;
}

bool is_dns_label(std::string_view label) {
  // A label has 1 to 63 characters and no hyphen at either end. The ranges below are plain ASCII,
  // so the locale plays no part and an underscore is refused.
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (const char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

bool is_dns_name(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  // For "a.b" the first turn tests "a" and sets `start` to 2; the second finds no dot, tests "b"
  // and ends. "a..b" and "a.b." both yield an empty label and fail, so a trailing dot is not
  // accepted.
  for (std::size_t start = 0;;) {
    const auto dot = host.find('.', start);
    if (!is_dns_label(host.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_ip_text(const std::string& host) {
  // Sixteen bytes hold an IPv6 address, the larger of the two; only whether the text parses
  // matters, and the bytes are dropped.
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool is_server_name(const std::string& host) { return is_ip_text(host) || is_dns_name(host); }

// Names the host the leaf must carry; false when it is no server name.
bool expect_host(X509_VERIFY_PARAM* param, const std::string& host) {
  if (is_ip_text(host)) return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  // Without this flag OpenSSL falls back to the subject's common name when the leaf has no DNS
  // names.
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1;
}

bool valid_at(const X509* certificate, std::uint64_t now) {
  // Capped so that a huge `now` cannot turn negative in the cast. Both ends of the period count as
  // valid: a certificate that ends at second 1000 holds at 1000 and fails at 1001.
  const auto at = static_cast<std::time_t>(std::min<std::uint64_t>(now, std::numeric_limits<std::time_t>::max()));
  return ASN1_TIME_cmp_time_t(X509_get0_notBefore(certificate), at) <= 0 &&
         ASN1_TIME_cmp_time_t(X509_get0_notAfter(certificate), at) >= 0;
}

// The chain from `leaf` to `root`, as a TLS client takes a server's, but
// with our own date rule. OpenSSL's date check is switched off rather than
// given our time: setting a check time turns it back on, and its rule ends a
// certificate one second before notAfter and would refuse an expired root.
core::Result<void> check_chain(X509* root, X509* intermediate, X509* leaf, const std::string& host, std::uint64_t now) {
  // The store holds the given root alone, so the system's own authorities play no part. The
  // intermediate goes into the untrusted list, where it may help build the chain but cannot anchor
  // it.
  StoreHandle store(X509_STORE_new());
  if (!store || X509_STORE_add_cert(store.get(), root) != 1) return fail(messages::authority_invalid);
  StoreContextHandle context(X509_STORE_CTX_new());
  CertificateListHandle untrusted(sk_X509_new_null());
  if (!context || !untrusted || sk_X509_push(untrusted.get(), intermediate) <= 0 ||
      X509_STORE_CTX_init(context.get(), store.get(), leaf, untrusted.get()) != 1)
    return fail(messages::trust_missing);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  if (!expect_host(param, host)) return fail(messages::bridge_name_invalid);
  // The partial-chain flag lets the given root end the chain even if it is not self-signed.
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
  if (X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) return fail(messages::trust_missing);
  if (X509_verify_cert(context.get()) != 1) return fail(messages::certificate_refused);
  const STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context.get());
  // The chain runs from leaf to anchor, and the loop leaves out the last entry. With leaf,
  // intermediate and root it tests indexes 0 and 1, so the root's dates do not count.
  for (int i = 0; i + 1 < sk_X509_num(chain); ++i)
    if (!valid_at(sk_X509_value(chain, i), now)) return fail(messages::certificate_refused);
  return core::ok();
}

// Seconds since 1970 of a certificate time, its zone offset applied.
std::optional<std::int64_t> unix_seconds(const ASN1_TIME* time) {
  std::unique_ptr<ASN1_TIME, OpenSslFree<ASN1_TIME, ASN1_TIME_free>> epoch(ASN1_TIME_set(nullptr, 0));
  int days = 0;
  int seconds = 0;
  if (!epoch || ASN1_TIME_diff(&days, &seconds, epoch.get(), time) != 1) return std::nullopt;
  // Widened before multiplying, as the product can exceed 32 bits: 20000 days and 3600 seconds
  // give 1728003600. A time before 1970 comes out negative, and the callers refuse it.
  return std::int64_t{days} * 86'400 + seconds;
}

bool scope_fits(const CertificateScope& scope, std::string_view host) {
  // The host is rebuilt from the scope's id and service and must equal the one the chain was
  // checked for, so a leaf cannot carry the scope of another bridge. The namespace must be 1 to 80
  // bytes long.
  return scope.version == 1 && core::text::is_uuid_text(scope.id) && scope.service == setlist_service &&
         bridge_host_name(scope.id, scope.service) == host && !scope.namespace_.empty() &&
         scope.namespace_.size() <= 80 && scope.role == library_role;
}

}  // namespace

std::string bridge_host_name(std::string_view id, std::string_view service) {
  std::string out;
  // The 2 is for the two dots.
  out.reserve(id.size() + service.size() + bridge_domain.size() + 2);
  return out.append(id).append(".").append(service).append(".").append(bridge_domain);
}

core::Result<std::vector<std::uint8_t>> parse_certificate_pem(std::string_view pem) {
  // Takes only the first block and undoes just the PEM wrapping; whether the bytes form a
  // certificate is for `certificate_from` to find out.
  auto block = first_pem_block(pem);
  if (!block) return fail(messages::certificate_invalid);
  return std::move(block->der);
}

core::Result<BridgeCertificate> verify_bridge_certificate(std::string_view root, std::string_view intermediate,
                                                          std::string_view certificate, std::string_view host,
                                                          std::uint64_t now) {
  CORE_TRY(const auto root_der, parse_certificate_pem(root));
  CORE_TRY(const auto intermediate_der, parse_certificate_pem(intermediate));
  CORE_TRY(const auto leaf_der, parse_certificate_pem(certificate));
  // The root and the host name each have their own message, so they are tested before the other
  // two certificates are parsed.
  const auto anchor = certificate_from(root_der);
  if (!anchor) return fail(messages::authority_invalid);
  // The OpenSSL and address calls need a null-terminated string, which a view does not promise.
  const std::string server_name(host);
  if (!is_server_name(server_name)) return fail(messages::bridge_name_invalid);
  const auto middle = certificate_from(intermediate_der);
  const auto leaf = certificate_from(leaf_der);
  // Texts that are no certificates form no chain.
  if (!middle || !leaf) return fail(messages::certificate_refused);
  CORE_CHECK(check_chain(anchor.get(), middle.get(), leaf.get(), server_name, now));
  // Points into `leaf`, which must outlive its use.
  X509_EXTENSION* extension = find_scope_extension(leaf.get());
  if (extension == nullptr) return fail(messages::scope_missing);
  const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(extension);
  // The extension's content is read directly as the JSON text, with no further DER layer inside
  // it.
  auto scope = parse_certificate_scope(
      std::string_view(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value)));
  if (!scope) return fail(messages::scope_invalid);
  if (!scope_fits(*scope, host)) return fail(messages::bridge_identity_invalid);
  // These are the raw key bits without the algorithm header, the form `accept_bundle` compares
  // with the bridge key's public point.
  const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(leaf.get());
  const auto* bits = ASN1_STRING_get0_data(key);
  // A leaf valid at `now` ends after 1970.
  const auto not_after = unix_seconds(X509_get0_notAfter(leaf.get()));
  if (!not_after || *not_after < 0) return fail(messages::certificate_time_invalid);
  return BridgeCertificate{
      std::move(scope).value(), {bits, bits + ASN1_STRING_length(key)}, static_cast<std::uint64_t>(*not_after)};
}

core::Result<std::uint64_t> certificate_expiry(std::string_view pem) {
  CORE_TRY(const auto der, parse_certificate_pem(pem));
  const auto certificate = certificate_from(der);
  if (!certificate) return fail(messages::certificate_invalid);
  const auto total = unix_seconds(X509_get0_notAfter(certificate.get()));
  if (!total) return fail(messages::certificate_invalid);
  // Tested before the cast, since -1 would become the largest unsigned value and look like a
  // certificate that hardly ever ends.
  if (*total < 0) return fail(messages::certificate_time_invalid);
  return static_cast<std::uint64_t>(*total);
}

X509_EXTENSION* find_scope_extension(const X509* leaf) {
  char oid[80];
  for (int i = 0; i < X509_get_ext_count(leaf); ++i) {
    X509_EXTENSION* extension = X509_get_ext(leaf, i);
    // The final 1 asks for the dotted number instead of a name, so the match does not depend on
    // which names OpenSSL has registered.
    const int length = OBJ_obj2txt(oid, sizeof oid, X509_EXTENSION_get_object(extension), 1);
    if (length > 0 && std::string_view(oid, static_cast<std::size_t>(length)) == scope_extension_oid) return extension;
  }
  return nullptr;
}

// Reads only the form of the record; whether its values suit this bridge is decided in
// `scope_fits`. `verify_bridge_certificate` turns every failure here into one message.
json::Read<CertificateScope> parse_certificate_scope(std::string_view text) {
  CORE_TRY(const auto document, json::read_document(text, max_certificate));
  return json::read_record(scope_table, document.value, &document.notes);
}

}  // namespace browser_bridge::server
