/*
 * Wraps OpenSSL's digest, HMAC, X25519 and random calls in fixed-size values for the handshake.
 * hkdf3 is built on hmac_sha256, and generate_key_pair draws a secret and lets key_pair_from
 * derive the public half. No state is kept between calls: each OpenSSL object is created and freed
 * within one function.
 */
#include "network/noise/crypto.hpp"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace network::noise {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

}  // namespace

// Both views feed one digest, so the result is the hash of their concatenation: "ab" with "c"
// gives the same as "a" with "bc".
Hash sha256(ByteView first, ByteView second) {
  Hash out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Allocation failure of a digest context leaves nothing sensible to do.
  if (ctx == nullptr) std::abort();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, first.data(), first.size());
  EVP_DigestUpdate(ctx, second.data(), second.size());
  EVP_DigestFinal_ex(ctx, out.data(), nullptr);
  EVP_MD_CTX_free(ctx);
  return out;
}

Hash hmac_sha256(ByteView key, ByteView first, ByteView second) {
  Hash out{};
  Bytes joined(first.begin(), first.end());
  joined.insert(joined.end(), second.begin(), second.end());
  unsigned length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), joined.data(), joined.size(), out.data(), &length) ==
      nullptr)
    std::abort();
  wipe(joined);
  return out;
}

// temp_key is the extract step. Each later output is keyed by it and covers the output before it
// plus a counter byte, so out[1] is the HMAC of out[0] followed by 2.
std::array<Hash, 3> hkdf3(const Hash& chaining_key, ByteView input) {
  Hash temp_key = hmac_sha256(chaining_key, input);
  const std::uint8_t one[] = {1}, two[] = {2}, three[] = {3};
  std::array<Hash, 3> out{};
  out[0] = hmac_sha256(temp_key, one);
  out[1] = hmac_sha256(temp_key, out[0], two);
  out[2] = hmac_sha256(temp_key, out[1], three);
  wipe(temp_key);
  return out;
}

// Declaring a destructor leaves KeyPair without an implicit move, so a returned pair may be
// copied; each copy wipes its own secret.
KeyPair::~KeyPair() { wipe(secret); }

std::optional<KeyPair> key_pair_from(const PrivateKey& secret) {
  Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, secret.data(), secret.size()));
  if (!key) return std::nullopt;
  KeyPair pair;
  pair.secret = secret;
  std::size_t length = pair.public_key.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), pair.public_key.data(), &length) != 1 || length != dh_length)
    return std::nullopt;
  return pair;
}

std::optional<KeyPair> generate_key_pair() {
  PrivateKey secret{};
  // Any 32 bytes serve as an X25519 secret, because the fixed bits are set inside the scalar
  // multiplication.
  if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) return std::nullopt;
  auto pair = key_pair_from(secret);
  wipe(secret);
  return pair;
}

std::optional<Hash> dh(const KeyPair& own, const PublicKey& peer) {
  Pkey secret(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, own.secret.data(), own.secret.size()));
  Pkey other(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peer.data(), peer.size()));
  if (!secret || !other) return std::nullopt;
  PkeyCtx ctx(EVP_PKEY_CTX_new(secret.get(), nullptr));
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), other.get()) != 1)
    return std::nullopt;
  Hash shared{};
  std::size_t length = shared.size();
  if (EVP_PKEY_derive(ctx.get(), shared.data(), &length) != 1 || length != dh_length) return std::nullopt;
  return shared;
}

// Unlike a plain memset, OPENSSL_cleanse is not optimised away when the memory is never read
// again.
void wipe(std::span<std::uint8_t> secret) { OPENSSL_cleanse(secret.data(), secret.size()); }

}  // namespace network::noise
