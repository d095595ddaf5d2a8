/*
 * Converts keys and signatures between the forms the bridge exchanges and the DER that OpenSSL
 * works with, and signs and verifies with them. Verification goes from Base64 to 64 bytes to DER
 * and rebuilds the public key from its point; signing goes from the PEM key to a DER signature,
 * then to 64 bytes and Base64. Keys, contexts and signatures sit in handles, so an early return
 * releases them. The helpers report failure as an empty or null value, which the functions
 * returning a Result turn into a message.
 */
#include "browser-bridge/server/signatures.hpp"

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/pem.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::server {
namespace {

using core::fail;

constexpr const char* curve_name = "prime256v1";

// The key type is tested first, as a key of another type has no curve name to compare. A name too
// long for the buffer makes the query fail, so that key counts as another curve.
bool is_p256(EVP_PKEY* key) {
  char group[32] = {};
  std::size_t length = 0;
  return EVP_PKEY_get_base_id(key) == EVP_PKEY_EC &&
         EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) == 1 &&
         std::string_view(group, length) == curve_name;
}

// OpenSSL also takes compressed and hybrid points; only the uncompressed
// form is a key here. Making the key checks that the point is on the curve.
KeyHandle key_from_point(std::span<const std::uint8_t> point) {
  // The size is tested first, so an empty span never reaches point[0]. The byte 4 marks the
  // uncompressed form, with X and Y after it: 1 + 32 + 32 = 65.
  if (point.size() != point_length || point[0] != 4) return nullptr;
  // Length 0 lets OpenSSL measure the curve name itself. The entries point into `point` instead of
  // copying it, so it must stay alive until EVP_PKEY_fromdata is done.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(curve_name), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t*>(point.data()), point.size()),
      OSSL_PARAM_construct_end()};
  KeyContextHandle context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
    return nullptr;
  return KeyHandle(key);
}

// The DER Ecdsa-Sig-Value of a fixed-form signature.
std::vector<std::uint8_t> der_signature(std::span<const std::uint8_t> fixed) {
  SignatureHandle signature(ECDSA_SIG_new());
  // Both reads assume 64 bytes; verify_signature has compared the length before it calls.
  BIGNUM* r = BN_bin2bn(fixed.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(fixed.data() + 32, 32, nullptr);
  // ECDSA_SIG_set0 takes over r and s only when it succeeds. Until then they must be freed here,
  // and BN_free accepts null for one that was not made.
  if (!signature || r == nullptr || s == nullptr || ECDSA_SIG_set0(signature.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return {};
  }
  const int length = i2d_ECDSA_SIG(signature.get(), nullptr);
  if (length <= 0) return {};
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
  // Encoding moves this pointer past the bytes written, so it gets a variable of its own.
  unsigned char* at = out.data();
  i2d_ECDSA_SIG(signature.get(), &at);
  return out;
}

// The fixed form of a DER signature; empty when it is none.
std::vector<std::uint8_t> fixed_signature(std::span<const std::uint8_t> der) {
  const unsigned char* at = der.data();
  SignatureHandle signature(d2i_ECDSA_SIG(nullptr, &at, static_cast<long>(der.size())));
  if (!signature) return {};
  std::vector<std::uint8_t> out(fixed_signature_length);
  // DER numbers vary in length, because leading zeros are dropped. BN_bn2binpad restores the
  // width: an r of 31 bytes gets one zero byte in front. A number that needs more than 32 bytes is
  // refused.
  if (BN_bn2binpad(ECDSA_SIG_get0_r(signature.get()), out.data(), 32) != 32 ||
      BN_bn2binpad(ECDSA_SIG_get0_s(signature.get()), out.data() + 32, 32) != 32)
    return {};
  return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

core::Result<void> verify_signature(std::span<const std::uint8_t> public_key, std::string_view message,
                                    std::string_view signature) {
  const auto fixed = core::text::base64_decode(signature);
  if (!fixed) return fail(messages::signature_unreadable);
  if (fixed->size() != fixed_signature_length) return fail(messages::signature_wrong);
  const auto key = key_from_point(public_key);
  const auto der = der_signature(*fixed);
  DigestHandle digest(EVP_MD_CTX_new());
  const auto bytes = bytes_of(message);
  // Failures of the steps above are caught here, before their results are used. EVP_DigestVerify
  // gives 0 for a mismatch and can give a negative value for an error, so only 1 counts as a
  // match.
  if (!key || der.empty() || !digest ||
      EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestVerify(digest.get(), der.data(), der.size(), bytes.data(), bytes.size()) != 1)
    return fail(messages::signature_wrong);
  return core::ok();
}

core::Result<KeyHandle> load_bridge_key(std::string_view pem) {
  const auto block = first_pem_block(pem, true);
  if (!block) return fail(messages::bridge_key_damaged);
  const unsigned char* at = block->der.data();
  Pkcs8Handle info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &at, static_cast<long>(block->der.size())));
  // `at` now points just past the parsed structure, so bytes left over in the block make the key
  // damaged.
  if (!info || at != block->der.data() + block->der.size()) return fail(messages::bridge_key_damaged);
  KeyHandle key(EVP_PKCS82PKEY(info.get()));
  if (!key || !is_p256(key.get()) || public_point(key.get()).empty()) return fail(messages::bridge_key_damaged);
  return key;
}

core::Result<std::string> sign_with_bridge_key(std::string_view pem, std::string_view message) {
  CORE_TRY(const auto key, load_bridge_key(pem));
  DigestHandle digest(EVP_MD_CTX_new());
  const auto bytes = bytes_of(message);
  // Room for the longest P-256 signature in DER: 2 + 2 × (2 + 33) = 72 bytes. `length` goes in as
  // the room available and comes back as the bytes written.
  std::vector<std::uint8_t> der(80);
  std::size_t length = der.size();
  if (!digest || EVP_DigestSignInit(digest.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(digest.get(), der.data(), &length, bytes.data(), bytes.size()) != 1)
    return fail(messages::signing_failed);
  der.resize(length);
  const auto fixed = fixed_signature(der);
  if (fixed.empty()) return fail(messages::signing_failed);
  return core::text::base64_encode(fixed);
}

std::string new_bridge_key_pem() {
  KeyHandle key(EVP_EC_gen(curve_name));
  if (!key) return {};
  Pkcs8Handle info(EVP_PKEY2PKCS8(key.get()));
  if (!info) return {};
  const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), nullptr);
  if (length <= 0) return {};
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* at = der.data();
  i2d_PKCS8_PRIV_KEY_INFO(info.get(), &at);
  const auto text = pem_text("PRIVATE KEY", der);
  // Wipes the unencrypted key before its memory is given back; the returned text still holds the
  // key.
  OPENSSL_cleanse(der.data(), der.size());
  return text;
}

std::vector<std::uint8_t> public_point(EVP_PKEY* key) {
  std::vector<std::uint8_t> out(point_length);
  std::size_t length = 0;
  // Sets the format on the key itself, so the caller's key keeps it. A compressed point would have
  // 33 bytes and fail the length test.
  if (EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "uncompressed") != 1 ||
      EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, out.data(), out.size(), &length) != 1 ||
      length != point_length)
    return {};
  return out;
}

}  // namespace browser_bridge::server
