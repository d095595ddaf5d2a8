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
  // The piece's data is decrypted straight onto the end of the text; the
  // flag byte goes to its own place.
  const std::size_t at = text_.size();
  const std::size_t data = body.size() > tag_bytes ? body.size() - tag_bytes - 1 : 0;
  std::uint8_t flag[1] = {};
  text_.resize(at + data);
  const std::span<std::uint8_t> tail(reinterpret_cast<std::uint8_t*>(text_.data()) + at, data);
  auto opened = transport.open_into(body, {std::span(flag), tail});
  const bool piece = body.size() >= tag_bytes + 2 && flag[0] <= 1 && at + data <= max_message;
  if (!opened || !piece) {
    text_.resize(at);
    if (!opened) return core::unexpected(opened.take_error());
    return core::fail(std::string(messages::piece_invalid));
  }
  return flag[0] == 1;
}

}  // namespace network::wire
