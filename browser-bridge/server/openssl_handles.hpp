/*
 * Pairs OpenSSL pointer types with their free functions through one deleter template, so a handle
 * releases its object when it goes out of scope.
 */
#pragma once
// Owning handles of the OpenSSL objects the bridge makes, so that every path
// out of a check frees them.

#include <memory>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace browser_bridge::server {

// The free function is part of the type, so a handle stores no function pointer and cannot be
// built with the wrong one. `unique_ptr` skips the deleter for null.
template <class T, void (*free)(T*)>
struct OpenSslFree {
  void operator()(T* p) const { free(p); }
};

using KeyHandle = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY, EVP_PKEY_free>>;
using DigestHandle = std::unique_ptr<EVP_MD_CTX, OpenSslFree<EVP_MD_CTX, EVP_MD_CTX_free>>;
using SignatureHandle = std::unique_ptr<ECDSA_SIG, OpenSslFree<ECDSA_SIG, ECDSA_SIG_free>>;
using KeyContextHandle = std::unique_ptr<EVP_PKEY_CTX, OpenSslFree<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Pkcs8Handle = std::unique_ptr<PKCS8_PRIV_KEY_INFO, OpenSslFree<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;
// Frees the list but not the certificates in it; those need owners of their own that outlive the
// list's use.
inline void free_certificate_list(STACK_OF(X509) * list) { sk_X509_free(list); }
using CertificateListHandle = std::unique_ptr<STACK_OF(X509), OpenSslFree<STACK_OF(X509), free_certificate_list>>;
using CertificateHandle = std::unique_ptr<X509, OpenSslFree<X509, X509_free>>;
using StoreHandle = std::unique_ptr<X509_STORE, OpenSslFree<X509_STORE, X509_STORE_free>>;
using StoreContextHandle = std::unique_ptr<X509_STORE_CTX, OpenSslFree<X509_STORE_CTX, X509_STORE_CTX_free>>;

}  // namespace browser_bridge::server
