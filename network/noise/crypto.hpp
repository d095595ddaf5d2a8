#pragma once
// The primitives of Noise_*_25519_ChaChaPoly_SHA256 on OpenSSL 3: SHA-256,
// HMAC-SHA-256 and its HKDF, X25519 and the secure random source. Failures of
// OpenSSL are reported as false or none; they are never a user's error, the
// callers turn them into their own message.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace network::noise {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::size_t hash_length = 32;
inline constexpr std::size_t dh_length = 32;
inline constexpr std::size_t key_length = 32;
inline constexpr std::size_t tag_length = 16;

using Hash = std::array<std::uint8_t, hash_length>;
using Key = std::array<std::uint8_t, key_length>;
using PublicKey = std::array<std::uint8_t, dh_length>;
using PrivateKey = std::array<std::uint8_t, dh_length>;

[[nodiscard]] Hash sha256(ByteView first, ByteView second = {});
[[nodiscard]] Hash hmac_sha256(ByteView key, ByteView first, ByteView second = {});

// Noise's HKDF(chaining_key, input_key_material, 3): the three outputs; the
// callers that need two take the first two.
[[nodiscard]] std::array<Hash, 3> hkdf3(const Hash& chaining_key, ByteView input);

struct KeyPair {
  PrivateKey secret{};
  PublicKey public_key{};
  ~KeyPair();
};

// The pair of a given private key (test vectors and golden transcripts fix
// the ephemeral keys); none when OpenSSL refuses it.
[[nodiscard]] std::optional<KeyPair> key_pair_from(const PrivateKey& secret);
// A fresh pair from the secure random source.
[[nodiscard]] std::optional<KeyPair> generate_key_pair();
// X25519(secret, peer); none when OpenSSL refuses the peer's point (one of
// low order, whose shared value would be all zeros).
[[nodiscard]] std::optional<Hash> dh(const KeyPair& own, const PublicKey& peer);

// Overwrites secrets before their memory is given back.
void wipe(std::span<std::uint8_t> secret);

}  // namespace network::noise
