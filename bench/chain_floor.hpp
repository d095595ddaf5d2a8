#pragma once
// The floor of the bridge's grant checks: OpenSSL's bare X509_verify_cert of
// a chain (leaf, intermediate, root as the one anchor) plus one
// EVP_DigestVerify of a P-256 signature with the leaf's key, nothing else.
// Like the checks, which keep nothing between calls, it decodes the three
// certificates from DER each time.

#include <benchmark/benchmark.h>
#include <openssl/ecdsa.h>
#include <openssl/x509_vfy.h>

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "browser-bridge/server/pem.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "core/text/base64.hpp"

namespace bench {

inline std::vector<std::uint8_t> der_of(const std::string& pem) {
  return browser_bridge::server::first_pem_block(pem)->der;
}

inline X509* parsed(const std::vector<std::uint8_t>& der) {
  const unsigned char* at = der.data();
  return d2i_X509(nullptr, &at, static_cast<long>(der.size()));
}

class ChainFloor {
 public:
  ChainFloor(const std::string& root, const std::string& intermediate, const std::string& leaf,
             const std::string& leaf_key)
      : root_(der_of(root)), middle_(der_of(intermediate)), leaf_(der_of(leaf)) {
    const std::string message = "divadi-grant-1";
    const auto fixed = *core::text::base64_decode(*browser_bridge::server::sign_with_bridge_key(leaf_key, message));
    ECDSA_SIG* signature = ECDSA_SIG_new();
    ECDSA_SIG_set0(signature, BN_bin2bn(fixed.data(), 32, nullptr), BN_bin2bn(fixed.data() + 32, 32, nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(signature, &der);
    der_.assign(der, der + length);
    OPENSSL_free(der);
    ECDSA_SIG_free(signature);
    message_ = message;
  }
  void run() const {
    X509* root = parsed(root_);
    X509* middle = parsed(middle_);
    X509* leaf = parsed(leaf_);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, root);
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    sk_X509_push(untrusted, middle);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, leaf, untrusted);
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(context),
                                X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
    bool fine = X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    fine = fine && verify_signature(leaf);
    X509_free(leaf);
    X509_free(middle);
    X509_free(root);
    assert(fine);
    benchmark::DoNotOptimize(fine);
  }

  // One EVP_DigestVerify of the P-256 signature with `leaf`'s key.
  bool verify_signature(X509* leaf) const {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(digest, nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(leaf));
    const bool fine = EVP_DigestVerify(digest, der_.data(), der_.size(),
                                       reinterpret_cast<const unsigned char*>(message_.data()), message_.size()) == 1;
    EVP_MD_CTX_free(digest);
    return fine;
  }
  // The leaf decoded as `run` decodes it, for further signature checks.
  [[nodiscard]] X509* leaf() const { return parsed(leaf_); }

 private:
  std::vector<std::uint8_t> root_;
  std::vector<std::uint8_t> middle_;
  std::vector<std::uint8_t> leaf_;
  std::vector<unsigned char> der_;
  std::string message_;
};

}  // namespace bench
