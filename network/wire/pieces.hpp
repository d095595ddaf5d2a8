#pragma once
// A wire message as pieces, without I/O: its compact JSON text cut into
// pieces of at most 60,000 bytes, each behind a last-piece flag byte (1 on
// the piece that ends the message, 0 before it) and sealed into one frame
// body; and back, frame body by frame body.
//
// Both directions keep to one copy: a piece is joined from the text into the
// frame body and sealed there, and a body read into the memory that
// IncomingMessage gives for it is opened where it lies, its data already at
// the end of the text.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "network/wire/received_text.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

class OutgoingMessage {
 public:
  // "Netwerkbericht te groot" for a text above 7,340,032 bytes, "Netwerk-
  // gegevens ongeldig" for an empty one. `text` is
  // not copied: it must outlive the message.
  [[nodiscard]] static core::Result<OutgoingMessage> of(std::string_view text);
  // The same for the text that `pieces` make when joined, sealed from them
  // frame by frame: the message keeps no copy of the bytes they view, which
  // must outlive it.
  [[nodiscard]] static core::Result<OutgoingMessage> of(std::vector<std::string_view> pieces);

  [[nodiscard]] bool done() const { return done_; }
  // The size of the largest frame body of this message.
  [[nodiscard]] std::size_t body_room() const;
  // Seals the next piece into the front of `room` (at least body_room()
  // bytes) and gives the body; the transport's failure otherwise.
  [[nodiscard]] core::Result<ByteView> next(Transport& transport, std::span<std::uint8_t> room);
  // The same into `body`, which takes the body's size.
  [[nodiscard]] core::Result<void> next(Transport& transport, Bytes& body);

 private:
  OutgoingMessage(std::vector<std::string_view> pieces, std::size_t size)
      : pieces_(std::move(pieces)), size_(size) {}
  struct Place {
    std::size_t piece = 0;
    std::size_t at = 0;  // into the piece
  };
  // Adds the views of the `n` bytes from `next_` on; gives the place after
  // them.
  [[nodiscard]] Place gather(std::size_t n, std::vector<ByteView>& into) const;

  std::vector<std::string_view> pieces_;
  std::size_t size_ = 0;  // of the joined text
  std::size_t at_ = 0;    // of the joined text, sent
  Place next_;            // the first byte not sent
  bool done_ = false;
  // The views sealed into the last body, kept so that a frame costs no
  // allocation of its own.
  std::vector<ByteView> plaintext_;
};

// Where the bytes of one frame body go, in turn.
struct BodyRoom {
  std::span<std::uint8_t> flag;
  std::span<std::uint8_t> data;  // the end of the message's text
  std::span<std::uint8_t> tag;
};

class IncomingMessage {
 public:
  // Room for a frame body of `length` bytes; valid until the next call. A
  // first piece of 60,000 bytes or more makes room for the largest message,
  // so that the text never moves while it grows.
  [[nodiscard]] BodyRoom room(std::size_t length);
  // Opens the body read into the last room and adds its piece; true once the
  // piece that ends the message has come. "Netwerkbericht te groot of
  // ongeldig" for a piece without data, a flag above 1, or a text that would
  // grow past 7,340,032 bytes; the transport's failure for a body that does
  // not authenticate. The text then stays as it was.
  [[nodiscard]] core::Result<bool> open(Transport& transport);
  // room, then `body` into it, then open.
  [[nodiscard]] core::Result<bool> add(Transport& transport, ByteView body);
  [[nodiscard]] ReceivedText take_text() { return std::move(text_); }

 private:
  ReceivedText text_;
  std::size_t at_ = 0;      // the text's length before the piece in the room
  std::size_t length_ = 0;  // of the body in the room
  std::array<std::uint8_t, 1> flag_{};
  std::array<std::uint8_t, 16> tag_{};
};

}  // namespace network::wire
