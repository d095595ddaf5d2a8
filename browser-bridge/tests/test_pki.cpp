/*
 * Builds a chain of root, intermediate and leaf certificates in memory and hands them out as PEM
 * text. The constructor signs the root with its own key and the intermediate with the root's key;
 * each call of issue() then makes a new key and a leaf signed with the intermediate's key. The
 * intermediate stays alive as an X509 object because later leaves take their issuer name and key
 * identifier from it, while the root is kept only as text. A certificate gets its names, dates,
 * key and extensions before it is signed, since the signature covers them all.
 */
#include "browser-bridge/tests/test_pki.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cassert>
#include <stdexcept>

#include "browser-bridge/server/signatures.hpp"

namespace browser_bridge::testing {
namespace {

void must(bool ok) {
  if (!ok) throw std::runtime_error("test PKI: OpenSSL refused a step");
}

std::string pem_of(X509* certificate) {
  BIO* bio = BIO_new(BIO_s_mem());
  must(PEM_write_bio_X509(bio, certificate) == 1);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  // The pointer leads into the BIO's own buffer, which has no terminating zero: copy by length,
  // and before BIO_free.
  std::string out(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return out;
}

void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The value texts are worked out from these two certificates: "hash" digests the subject's key,
  // "keyid" copies the issuer's subject key identifier. A self-signed root is passed as both.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  // X509_add_ext appends a copy, so the extension made here is still ours to free.
  must(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1);
  X509_EXTENSION_free(extension);
}

void add_raw_extension(X509* certificate, const char* oid, const std::string& value, bool critical) {
  ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
  ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
  // The text's bytes become the extension's content as they stand, without a DER string type
  // around them.
  must(ASN1_OCTET_STRING_set(data, reinterpret_cast<const unsigned char*>(value.data()),
                             static_cast<int>(value.size())) == 1);
  X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, critical ? 1 : 0, data);
  must(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1);
  X509_EXTENSION_free(extension);
  ASN1_OCTET_STRING_free(data);
  ASN1_OBJECT_free(object);
}

X509* new_certificate(const char* name, EVP_PKEY* key, X509* issuer, const Validity& validity) {
  // Shared by every band in the process; the increment comes first, so the first certificate gets
  // serial 2.
  static long serial = 1;
  X509* certificate = X509_new();
  // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
  must(X509_set_version(certificate, 2) == 1);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), ++serial);
  X509_NAME* subject = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  // Without an issuer the certificate names itself, so the subject's CN must be filled in before
  // this line.
  must(X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject) == 1);
  must(ASN1_TIME_set(X509_getm_notBefore(certificate), validity.not_before) != nullptr);
  must(ASN1_TIME_set(X509_getm_notAfter(certificate), validity.not_after) != nullptr);
  must(X509_set_pubkey(certificate, key) == 1);
  return certificate;
}

}  // namespace

std::string scope_json_of(const LeafKnobs& knobs) {
  return R"({"version":1,"namespace":")" + knobs.namespace_ + R"(","service":")" + knobs.service + R"(","role":")" +
         knobs.role + R"(","id":")" + knobs.id + R"("})";
}

TestBand::TestBand(const BandKnobs& knobs) {
  root_key_ = EVP_EC_gen("prime256v1");
  intermediate_key_ = EVP_EC_gen("prime256v1");
  must(root_key_ != nullptr && intermediate_key_ != nullptr);
  X509* root = new_certificate("Test band root", root_key_, nullptr, knobs.root_validity);
  add_extension(root, root, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(root, root, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be there before the intermediate is extended: its "keyid" is read from this extension.
  add_extension(root, root, NID_subject_key_identifier, "hash");
  must(X509_sign(root, root_key_, EVP_sha256()) > 0);
  X509* intermediate = new_certificate("Test band intermediate", intermediate_key_, root, knobs.intermediate_validity);
  // With the default of 0 the intermediate may sign leaves but no further authority below it.
  const std::string constraints = "critical,CA:TRUE,pathlen:" + std::to_string(knobs.path_length);
  add_extension(intermediate, root, NID_basic_constraints, constraints.c_str());
  add_extension(intermediate, root, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(intermediate, root, NID_subject_key_identifier, "hash");
  add_extension(intermediate, root, NID_authority_key_identifier, "keyid");
  must(X509_sign(intermediate, root_key_, EVP_sha256()) > 0);
  root_pem_ = pem_of(root);
  intermediate_pem_ = pem_of(intermediate);
  X509_free(root);
  // The band owns the intermediate from here on; the destructor frees it.
  intermediate_ = intermediate;
}

TestBand::~TestBand() {
  X509_free(static_cast<X509*>(intermediate_));
  EVP_PKEY_free(root_key_);
  EVP_PKEY_free(intermediate_key_);
}

TestBridge TestBand::issue(const LeafKnobs& knobs) const {
  auto* issuer = static_cast<X509*>(intermediate_);
  TestBridge out;
  out.id = knobs.id;
  out.host = knobs.id + "." + knobs.service + ".divadi.local";
  out.key = server::new_bridge_key_pem();
  // Loaded back from the PEM text, so the leaf certifies the very key the caller receives.
  auto key = server::load_bridge_key(out.key);
  must(key.ok());
  out.point = server::public_point(key->get());
  X509* leaf = new_certificate("bridge", key->get(), issuer, knobs.validity);
  add_extension(leaf, issuer, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(leaf, issuer, NID_key_usage, "critical,digitalSignature");
  if (knobs.extended_usage != KeyUsage::none)
    add_extension(leaf, issuer, NID_ext_key_usage,
                  knobs.extended_usage == KeyUsage::server ? "serverAuth" : "clientAuth");
  // A replaced name goes into the certificate only; out.host keeps the name made of id and
  // service, which lets a test make the two differ.
  const std::string san = "DNS:" + knobs.san.value_or(out.host);
  add_extension(leaf, issuer, NID_subject_alt_name, san.c_str());
  add_extension(leaf, issuer, NID_authority_key_identifier, "keyid");
  const std::string scope = knobs.scope_json.value_or(scope_json_of(knobs));
  if (!scope.empty()) add_raw_extension(leaf, "1.3.6.1.4.1.57264.1.1", scope, knobs.scope_critical);
  must(X509_sign(leaf, intermediate_key_, EVP_sha256()) > 0);
  out.certificate = pem_of(leaf);
  X509_free(leaf);
  return out;
}

}  // namespace browser_bridge::testing
