#pragma once
// The handshake of Noise_NNpsk0_25519_ChaChaPoly_SHA256, without I/O:
//
//   NNpsk0:
//     -> psk, e
//     <- e, ee
//
// Neither side has a static key; the pre-shared key at position 0 and the
// prologue are what both must agree on. Bytes go in and out as whole Noise
// messages; the caller frames and moves them.
//
//   start --write/read 1--> after 1 --write/read 2--> done --split--> ciphers
//
// A failed read leaves the state unusable (the caller drops it).

#include <optional>
#include <string_view>

#include "network/noise/cipher_state.hpp"
#include "network/noise/crypto.hpp"

namespace network::noise {

inline constexpr std::string_view protocol_name = "Noise_NNpsk0_25519_ChaChaPoly_SHA256";

// The two cipher states of Split: `first` protects initiator to responder,
// `second` responder to initiator.
struct CipherPair {
  CipherState first;
  CipherState second;
};

class Handshake {
 public:
  // `ephemeral` fixes this side's ephemeral private key, for known-answer
  // tests; without it a fresh key comes from the secure random source when
  // the side writes its message. None when the state cannot be built.
  [[nodiscard]] static std::optional<Handshake> start(bool initiator, ByteView prologue, const Key& psk,
                                                      std::optional<PrivateKey> ephemeral = std::nullopt);

  // This side's next message carrying `payload`; none when it is not this
  // side's turn or a key cannot be made.
  [[nodiscard]] std::optional<Bytes> write_message(ByteView payload);
  // The payload of the other side's next message; none when it is not its
  // turn, the message is short, or it does not authenticate.
  [[nodiscard]] std::optional<Bytes> read_message(ByteView message);

  [[nodiscard]] bool finished() const { return step_ == 2; }
  [[nodiscard]] const Hash& handshake_hash() const { return h_; }
  // The transport ciphers; none before the handshake is finished.
  [[nodiscard]] std::optional<CipherPair> split();

  Handshake(Handshake&&) = default;
  Handshake& operator=(Handshake&&) = default;
  ~Handshake();

 private:
  Handshake() = default;
  [[nodiscard]] bool writes_now() const { return (step_ == 0) == initiator_; }
  void mix_hash(ByteView data);
  void mix_key(ByteView input);
  void mix_key_and_hash(ByteView input);
  [[nodiscard]] bool encrypt_and_hash(ByteView plaintext, Bytes& out);
  [[nodiscard]] bool decrypt_and_hash(ByteView ciphertext, Bytes& out);
  [[nodiscard]] bool take_ephemeral();

  bool initiator_ = false;
  int step_ = 0;  // messages done
  Hash ck_{};
  Hash h_{};
  CipherState cipher_;
  Key psk_{};
  std::optional<PrivateKey> fixed_ephemeral_;
  std::optional<KeyPair> e_;
  PublicKey re_{};
};

}  // namespace network::noise
