#pragma once
// Noise's CipherState for ChaChaPoly: a 32-byte key, a 64-bit counter used
// as the nonce (32 zero bits, then the counter in little-endian order), and
// whether a key is held. The counter value 2^64 - 1 is never used: once it
// is reached every operation fails.
//
// Thread rule: one thread at a time (the tunnel puts its two states behind a
// lock).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include "network/noise/crypto.hpp"

struct evp_cipher_ctx_st;

namespace network::noise {

class CipherState {
 public:
  static constexpr std::uint64_t exhausted = UINT64_MAX;

  CipherState();
  ~CipherState();
  CipherState(CipherState&&) noexcept;
  CipherState& operator=(CipherState&&) noexcept;

  // Takes `key` and sets the counter to 0.
  void initialize_key(const Key& key);
  [[nodiscard]] bool has_key() const { return has_key_; }
  [[nodiscard]] std::uint64_t counter() const { return counter_; }
  // For tests of the exhausted counter only.
  void set_counter(std::uint64_t counter) { counter_ = counter; }

  // Encrypts the joined `plaintext` pieces with `ad` and appends the
  // ciphertext and tag to `out`; adds 1 to the counter. False, with `out`
  // and the counter unchanged, without a key, at the exhausted counter or
  // when OpenSSL fails.
  [[nodiscard]] bool encrypt(ByteView ad, std::initializer_list<ByteView> plaintext, Bytes& out);
  // The same into `out`, which must be exactly the joined plaintext's size
  // plus the tag's and must not overlap the pieces; what was written there
  // is no ciphertext unless this returns true.
  [[nodiscard]] bool encrypt_into(ByteView ad, std::initializer_list<ByteView> plaintext, std::span<std::uint8_t> out);
  [[nodiscard]] bool encrypt_into(ByteView ad, std::span<const ByteView> plaintext, std::span<std::uint8_t> out);
  // Checks and decrypts `ciphertext` (at least the 16-byte tag) and appends
  // the plaintext to `out`; adds 1 to the counter only when it authenticates.
  [[nodiscard]] bool decrypt(ByteView ad, ByteView ciphertext, Bytes& out);
  // The same into the given pieces of memory, filled in turn; together they
  // must hold the ciphertext less its tag. What was written there is not
  // authentic unless this returns true.
  [[nodiscard]] bool decrypt_into(ByteView ad, ByteView ciphertext, std::initializer_list<std::span<std::uint8_t>> out);
  // Checks and decrypts, where they lie, the ciphertext that fills `pieces`
  // in turn and whose 16-byte tag is `tag`, so that a frame read straight
  // into its final memory needs no second buffer. The counter as decrypt.
  [[nodiscard]] bool decrypt_in_place(ByteView ad, std::initializer_list<std::span<std::uint8_t>> pieces, ByteView tag);

 private:
  // Sets up the context for one message at the current counter and takes
  // the associated data.
  [[nodiscard]] bool start(int encrypting, ByteView ad);
  // Checks the tag of the message begun with start(0); adds 1 to the
  // counter when it holds.
  [[nodiscard]] bool finish_decrypt(ByteView tag);

  Key key_{};
  std::uint64_t counter_ = 0;
  bool has_key_ = false;
  evp_cipher_ctx_st* ctx_ = nullptr;  // holds the key once initialised
};

}  // namespace network::noise
