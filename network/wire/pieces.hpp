#pragma once
// A wire message as pieces, without I/O: its compact JSON text cut into
// pieces of at most 60,000 bytes, each behind a last-piece flag byte (1 on
// the piece that ends the message, 0 before it) and sealed into one frame
// body; and back, frame body by frame body.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

class OutgoingMessage {
 public:
  // "Netwerkbericht te groot" for a text above 7,340,032 bytes, "Netwerk-
  // gegevens ongeldig" for an empty one. `text` is
  // not copied: it must outlive the message.
  [[nodiscard]] static core::Result<OutgoingMessage> of(std::string_view text);

  [[nodiscard]] bool done() const { return done_; }
  // Seals the next piece into `body`; the transport's failure otherwise.
  [[nodiscard]] core::Result<void> next(Transport& transport, Bytes& body);

 private:
  explicit OutgoingMessage(std::string_view text) : text_(text) {}
  std::string_view text_;
  std::size_t at_ = 0;
  bool done_ = false;
};

class IncomingMessage {
 public:
  // Opens one frame body and adds its piece; true once the piece that ends
  // the message has come. "Netwerkbericht te groot of ongeldig" for a piece
  // without data, a flag above 1, or a text that would grow past 7,340,032
  // bytes; the transport's failure for a body that does not authenticate.
  [[nodiscard]] core::Result<bool> add(Transport& transport, ByteView body);
  [[nodiscard]] std::string take_text() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace network::wire
