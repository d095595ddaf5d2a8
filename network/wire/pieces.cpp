#include "network/wire/pieces.hpp"

#include <algorithm>

#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {

core::Result<OutgoingMessage> OutgoingMessage::of(std::string_view text) {
  if (text.size() > max_message) return core::fail(std::string(messages::message_too_large));
  // No JSON text is empty; nothing would mark the end of such a message.
  if (text.empty()) return core::fail(std::string(messages::data_invalid));
  return OutgoingMessage(text);
}

core::Result<void> OutgoingMessage::next(Transport& transport, Bytes& body) {
  const std::size_t n = std::min(piece_data, text_.size() - at_);
  const std::uint8_t flag[] = {static_cast<std::uint8_t>(at_ + piece_data >= text_.size() ? 1 : 0)};
  const ByteView data(reinterpret_cast<const std::uint8_t*>(text_.data()) + at_, n);
  CORE_CHECK(transport.seal({flag, data}, body));
  at_ += n;
  done_ = flag[0] == 1;
  return core::ok();
}

core::Result<bool> IncomingMessage::add(Transport& transport, ByteView body) {
  CORE_CHECK(transport.open(body, plaintext_));
  if (plaintext_.size() < 2 || plaintext_[0] > 1 || text_.size() + plaintext_.size() - 1 > max_message)
    return core::fail(std::string(messages::piece_invalid));
  text_.append(reinterpret_cast<const char*>(plaintext_.data()) + 1, plaintext_.size() - 1);
  return plaintext_[0] == 1;
}

}  // namespace network::wire
