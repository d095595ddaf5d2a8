/*
 * Runs either side of a two-message key exchange as a state machine over the transcript hash h_,
 * the chaining key ck_ and the cipher keyed from it. After start, each side makes one
 * write_message and one read_message call, in the order that initiator_ and step_ dictate, and
 * split then derives the transport ciphers from the final ck_. Both sides must mix the same values
 * in the same order, or their keys differ and decryption fails.
 */
#include "network/noise/handshake.hpp"

#include <algorithm>

namespace network::noise {
namespace {

ByteView view(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

}  // namespace

std::optional<Handshake> Handshake::start(bool initiator, ByteView prologue, const Key& psk,
                                          std::optional<PrivateKey> ephemeral) {
  Handshake state;
  state.initiator_ = initiator;
  state.psk_ = psk;
  state.fixed_ephemeral_ = ephemeral;
  // The name is longer than a hash, so it enters hashed.
  static_assert(protocol_name.size() > hash_length);
  state.h_ = sha256(view(protocol_name));
  state.ck_ = state.h_;
  state.mix_hash(prologue);
  return state;
}

Handshake::~Handshake() {
  wipe(ck_);
  wipe(psk_);
  if (fixed_ephemeral_) wipe(*fixed_ephemeral_);
}

void Handshake::mix_hash(ByteView data) { h_ = sha256(h_, data); }

void Handshake::mix_key(ByteView input) {
  auto out = hkdf3(ck_, input);
  ck_ = out[0];
  cipher_.initialize_key(out[1]);
  for (auto& part : out) wipe(part);
}

// Unlike in mix_key, the middle output goes into h_ and the cipher takes the third, so the psk
// marks the transcript as well as the key.
void Handshake::mix_key_and_hash(ByteView input) {
  auto out = hkdf3(ck_, input);
  ck_ = out[0];
  mix_hash(out[1]);
  cipher_.initialize_key(out[2]);
  for (auto& part : out) wipe(part);
}

bool Handshake::encrypt_and_hash(ByteView plaintext, Bytes& out) {
  const std::size_t at = out.size();
  if (cipher_.has_key()) {
    if (!cipher_.encrypt(h_, {plaintext}, out)) return false;
  } else {
    out.insert(out.end(), plaintext.begin(), plaintext.end());
  }
  // Only the bytes added here are hashed; write_message has already mixed in the public key that
  // stands before them.
  mix_hash(ByteView(out).subspan(at));
  return true;
}

bool Handshake::decrypt_and_hash(ByteView ciphertext, Bytes& out) {
  if (cipher_.has_key()) {
    // The sender encrypted under h_ as it was before this ciphertext, so the ciphertext is mixed
    // in only after decrypting.
    if (!cipher_.decrypt(h_, ciphertext, out)) return false;
  } else {
    out.assign(ciphertext.begin(), ciphertext.end());
  }
  mix_hash(ciphertext);
  return true;
}

bool Handshake::take_ephemeral() {
  e_ = fixed_ephemeral_ ? key_pair_from(*fixed_ephemeral_) : generate_key_pair();
  return e_.has_value();
}

std::optional<Bytes> Handshake::write_message(ByteView payload) {
  // The turn is tested before take_ephemeral, so a call out of turn cannot replace the e_ that the
  // initiator still needs to read the reply.
  if (step_ >= 2 || !writes_now() || !take_ephemeral()) return std::nullopt;
  Bytes message;
  if (step_ == 0) mix_key_and_hash(psk_);
  message.insert(message.end(), e_->public_key.begin(), e_->public_key.end());
  mix_hash(e_->public_key);
  mix_key(e_->public_key);  // the psk modifier mixes every ephemeral into the key
  if (step_ == 1) {
    auto shared = dh(*e_, re_);
    if (!shared) return std::nullopt;
    mix_key(*shared);
    wipe(*shared);
  }
  if (!encrypt_and_hash(payload, message)) return std::nullopt;
  ++step_;
  return message;
}

std::optional<Bytes> Handshake::read_message(ByteView message) {
  if (step_ >= 2 || writes_now() || message.size() < dh_length) return std::nullopt;
  if (step_ == 0) mix_key_and_hash(psk_);
  std::copy_n(message.begin(), dh_length, re_.begin());
  mix_hash(re_);
  mix_key(re_);
  if (step_ == 1) {
    // Only the initiator reads at step 1, with the e_ its own write_message made at step 0.
    auto shared = dh(*e_, re_);
    if (!shared) return std::nullopt;
    mix_key(*shared);
    wipe(*shared);
  }
  Bytes payload;
  if (!decrypt_and_hash(message.subspan(dh_length), payload)) return std::nullopt;
  ++step_;
  return payload;
}

std::optional<CipherPair> Handshake::split() {
  if (!finished()) return std::nullopt;
  auto out = hkdf3(ck_, {});
  CipherPair pair;
  pair.first.initialize_key(out[0]);
  pair.second.initialize_key(out[1]);
  for (auto& part : out) wipe(part);
  return pair;
}

}  // namespace network::noise
