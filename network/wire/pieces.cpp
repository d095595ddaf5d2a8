/*
 * Cuts a message text into sealed frame bodies and puts received bodies back together as one text.
 * Sending calls `next` until `done`; it keeps a position in the joined text and a matching place
 * in the list of views, and both advance once a body is sealed. Receiving goes in a fixed order
 * for each body: `room` lays out the memory, the caller fills it, and `open` decrypts it there and
 * either keeps the new data or cuts it off again.
 */
#include "network/wire/pieces.hpp"

#include <algorithm>
#include <utility>

#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {

core::Result<OutgoingMessage> OutgoingMessage::of(std::string_view text) {
  return of(std::vector<std::string_view>{text});
}

core::Result<OutgoingMessage> OutgoingMessage::of(std::vector<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  if (size > max_message) return core::fail(std::string(messages::message_too_large));
  // No JSON text is empty; nothing would mark the end of such a message.
  if (size == 0) return core::fail(std::string(messages::data_invalid));
  return OutgoingMessage(std::move(pieces), size);
}

// Flag, data and tag of a full piece, or of the whole text when that is shorter: 10 bytes of text
// need 1 + 10 + 16 = 27.
std::size_t OutgoingMessage::body_room() const { return 1 + std::min(piece_data, size_) + tag_bytes; }

OutgoingMessage::Place OutgoingMessage::gather(std::size_t n, std::vector<ByteView>& into) const {
  // Works on a copy of the place, so that a failed seal leaves `next_` where it was.
  Place place = next_;
  while (n > 0) {
    const std::string_view piece = pieces_[place.piece].substr(place.at);
    const std::size_t take = std::min(n, piece.size());
    if (take > 0) into.emplace_back(reinterpret_cast<const std::uint8_t*>(piece.data()), take);
    n -= take;
    place.at += take;
    // Also steps over empty views. With "ab", "" and "cde", taking 3 bytes gives "ab" and "c" and
    // ends at piece 2, offset 1. The loop stays inside the list because `n` is at most what is
    // left of the text.
    if (place.at == pieces_[place.piece].size()) place = {place.piece + 1, 0};
  }
  return place;
}

core::Result<ByteView> OutgoingMessage::next(Transport& transport, std::span<std::uint8_t> room) {
  const std::size_t n = std::min(piece_data, size_ - at_);
  // The comparison includes equality, so a text of exactly 120,000 bytes goes as two pieces,
  // flagged 0 and 1, with no empty piece after them.
  const std::uint8_t flag[] = {static_cast<std::uint8_t>(at_ + piece_data >= size_ ? 1 : 0)};
  plaintext_.assign({ByteView(flag)});
  const Place after = gather(n, plaintext_);
  const auto body = room.first(1 + n + tag_bytes);
  CORE_CHECK(transport.seal_into(plaintext_, body));
  // The state moves on only after the seal has succeeded; `at_` and `next_` must move together, as
  // they name the same byte.
  at_ += n;
  next_ = after;
  done_ = flag[0] == 1;
  return ByteView(body);
}

core::Result<void> OutgoingMessage::next(Transport& transport, Bytes& body) {
  body.resize(body_room());
  CORE_TRY(ByteView sealed, next(transport, std::span<std::uint8_t>(body)));
  body.resize(sealed.size());
  return core::ok();
}

BodyRoom IncomingMessage::room(std::size_t length) {
  at_ = text_.size();
  length_ = length;
  flag_[0] = 0;
  // A body without room for its tag is refused unopened; it is read whole
  // all the same, so that a cut one still shows as cut.
  if (length < tag_bytes) return {{}, {}, std::span(tag_).first(length)};
  // A body of 27 bytes holds 11 of plaintext: the flag and 10 of data. A body of exactly 16 is a
  // tag alone, so both other spans are empty.
  const std::size_t plaintext = length - tag_bytes;
  const std::size_t data = plaintext > 0 ? plaintext - 1 : 0;
  if (at_ == 0 && data >= piece_data) text_.reserve(max_message);
  // The text already counts these bytes before they are read or authenticated; `open` takes them
  // off again if the body is refused.
  text_.resize(at_ + data);
  return {std::span(flag_).first(plaintext > 0 ? 1 : 0),
          std::span(reinterpret_cast<std::uint8_t*>(text_.data()) + at_, data), tag_};
}

core::Result<bool> IncomingMessage::open(Transport& transport) {
  const std::size_t data = text_.size() - at_;
  const std::span<std::uint8_t> tail(reinterpret_cast<std::uint8_t*>(text_.data()) + at_, data);
  const std::size_t flag_bytes = length_ > tag_bytes ? 1 : 0;
  auto opened = transport.open_in_place({std::span(flag_).first(flag_bytes), tail},
                                        ByteView(tag_).first(std::min(length_, tag_bytes)));
  // Evaluated after decryption, since until then `flag_` holds ciphertext. The smallest body
  // accepted is 18 bytes: flag, one byte of data and tag.
  const bool piece = length_ >= tag_bytes + 2 && flag_[0] <= 1 && at_ + data <= max_message;
  if (!opened || !piece) {
    text_.resize(at_);
    // The transport's failure goes first, because the flag means nothing in a body that did not
    // authenticate.
    if (!opened) return core::unexpected(opened.take_error());
    return core::fail(std::string(messages::piece_invalid));
  }
  return flag_[0] == 1;
}

core::Result<bool> IncomingMessage::add(Transport& transport, ByteView body) {
  const BodyRoom into = room(body.size());
  for (const auto part : {into.flag, into.data, into.tag}) {
    std::copy_n(body.begin(), part.size(), part.begin());
    body = body.subspan(part.size());
  }
  return open(transport);
}

}  // namespace network::wire
