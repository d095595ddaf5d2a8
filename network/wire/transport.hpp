#pragma once
// The transport state of an open session, without I/O: the two cipher states
// of the handshake's Split and which side this is. Plaintext goes in, frame
// bodies come out, and back.

#include <initializer_list>
#include <span>

#include "core/result.hpp"
#include "network/noise/handshake.hpp"

namespace network::wire {

using Bytes = noise::Bytes;
using ByteView = noise::ByteView;

class Transport {
 public:
  // The initiator sends with the first cipher state and receives with the
  // second; the responder the other way round.
  Transport(noise::CipherPair ciphers, bool initiator)
      : sending_(std::move(initiator ? ciphers.first : ciphers.second)),
        receiving_(std::move(initiator ? ciphers.second : ciphers.first)),
        initiator_(initiator) {}

  [[nodiscard]] bool initiator() const { return initiator_; }
  [[nodiscard]] noise::CipherState& sending() { return sending_; }
  [[nodiscard]] noise::CipherState& receiving() { return receiving_; }

  // Replaces `body` with the encryption of the joined plaintext (16 bytes
  // longer). "Versleutelen mislukt" without a key or at the exhausted counter.
  [[nodiscard]] core::Result<void> seal(std::initializer_list<ByteView> plaintext, Bytes& body);
  // The same into `body`, exactly the joined plaintext's size plus 16 bytes;
  // the plaintext in as many pieces as it comes in.
  [[nodiscard]] core::Result<void> seal_into(std::initializer_list<ByteView> plaintext, std::span<std::uint8_t> body);
  [[nodiscard]] core::Result<void> seal_into(std::span<const ByteView> plaintext, std::span<std::uint8_t> body);
  // Replaces `plaintext` with the decryption of a frame body. "Netwerkbericht
  // niet authentiek" for a body outside 16 to 65,535 bytes (checked before
  // any decryption), without a key, at the exhausted counter, or when it does
  // not authenticate; the counter then stays.
  [[nodiscard]] core::Result<void> open(ByteView body, Bytes& plaintext);
  // The same for a body read as ciphertext `pieces` and `tag`, opened where it
  // lies (see CipherState::decrypt_in_place); a tag short of 16 bytes is a
  // body short of them.
  [[nodiscard]] core::Result<void> open_in_place(std::initializer_list<std::span<std::uint8_t>> pieces, ByteView tag);

 private:
  noise::CipherState sending_;
  noise::CipherState receiving_;
  bool initiator_;
};

}  // namespace network::wire
