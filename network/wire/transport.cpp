/*
 * Seals and opens frame bodies with one cipher state per direction, turning a cipher failure into
 * the channel's message. Each state counts its messages, so bodies must be opened in the order the
 * other end sealed them; a lost or swapped body fails to authenticate.
 */
#include "network/wire/transport.hpp"

#include <string>

#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {

core::Result<void> Transport::seal(std::initializer_list<ByteView> plaintext, Bytes& body) {
  body.clear();
  if (!sending_.encrypt({}, plaintext, body)) return core::fail(std::string(messages::encrypt_failed));
  return core::ok();
}

core::Result<void> Transport::seal_into(std::initializer_list<ByteView> plaintext, std::span<std::uint8_t> body) {
  return seal_into(std::span<const ByteView>(plaintext.begin(), plaintext.size()), body);
}

core::Result<void> Transport::seal_into(std::span<const ByteView> plaintext, std::span<std::uint8_t> body) {
  if (!sending_.encrypt_into({}, plaintext, body)) return core::fail(std::string(messages::encrypt_failed));
  return core::ok();
}

core::Result<void> Transport::open(ByteView body, Bytes& plaintext) {
  plaintext.clear();
  // The size tests stand first, so a body of 15 bytes is refused without reaching the cipher
  // state.
  if (body.size() < tag_bytes || body.size() > max_frame_body || !receiving_.decrypt({}, body, plaintext))
    return core::fail(std::string(messages::not_authentic));
  return core::ok();
}

core::Result<void> Transport::open_in_place(std::initializer_list<std::span<std::uint8_t>> pieces, ByteView tag) {
  // The limit applies to the whole body, tag included: 1 byte of flag, 65,518 of data and 16 of
  // tag make 65,535, the largest allowed.
  std::size_t length = tag.size();
  for (auto piece : pieces) length += piece.size();
  if (tag.size() < tag_bytes || length > max_frame_body || !receiving_.decrypt_in_place({}, pieces, tag))
    return core::fail(std::string(messages::not_authentic));
  return core::ok();
}

}  // namespace network::wire
