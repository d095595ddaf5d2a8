// The frame bodies of channel messages as a band peer sends them, read by
// the accepting end of a band session. Each body is a kind byte and a
// 2-byte big-endian length, then: for kind 0xFF, the next `length` bytes as
// the body as it stands (almost none opens; one cut from the tests'
// transcript does); for any other kind, a count byte and that many bytes
// that the dialing end seals as a plaintext of `length` bytes, padded with
// "x", behind the kind as its flag byte (0xFE: none of its own), so that
// authentic pieces of every flag and size reach the reader, up to the
// 7 MiB limit and past it.
//
// Each body is read where it lies and also opened by a copy of the
// receiving cipher state that decrypts into fresh memory: a body that copy
// cannot open is not authentic; an authentic one under two bytes, with a
// flag above 1, or past 7,340,032 bytes of text is refused as a piece and
// leaves the text as it was; any other adds its data, and the message ends
// with the piece whose flag is 1. A whole message holds exactly the data
// of its pieces, and sent again it takes one frame per 60,000 bytes and
// reads back alike.

#include <string>

#include "fuzz/band_channel.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/pieces.hpp"

namespace {

using namespace network::wire;
using network::noise::Handshake;

constexpr std::uint8_t raw_body = 0xFF;
constexpr std::uint8_t no_flag = 0xFE;
// Enough bodies to cross the message limit, and no more.
constexpr std::size_t most_bytes = max_message + 2 * max_frame_body;

// Both ends after the handshake; each split gives fresh cipher states.
struct Ends {
  Handshake dialing = fuzz::band_end(true);
  Handshake accepting = fuzz::band_end(false);
  Ends() {
    const auto first = dialing.write_message({});
    fuzz::require(first && accepting.read_message(*first), "the first message reads");
    const auto second = accepting.write_message({});
    fuzz::require(second && dialing.read_message(*second), "the second message reads");
  }
  Transport sender() { return Transport(std::move(*dialing.split()), true); }
  Transport receiver() { return Transport(std::move(*accepting.split()), false); }
};

Ends& ends() {
  static Ends made;
  return made;
}

// Memory that every run reuses: under AddressSanitizer every allocation is
// fresh memory, and the page faults of a message of megabytes cost more
// than the rest of the run.
struct Scratch {
  std::string plaintext;  // as the input gives it
  Bytes body;             // the input's next
  Bytes opened;           // as the copy of the receiving state opens it
  std::string text;       // of the message so far
  Bytes sent;             // a body of the text sent again
};

Scratch& scratch() {
  static Scratch kept;
  return kept;
}

void check_sent_again(const std::string& text) {
  auto sender = ends().sender();
  auto receiver = ends().receiver();
  auto message = OutgoingMessage::of(text);
  fuzz::require(static_cast<bool>(message), "a text read can be sent");
  IncomingMessage back;
  std::size_t frames = 0;
  Bytes& body = scratch().sent;
  while (!message->done()) {
    fuzz::require(message->next(sender, body).ok() && body.size() <= piece_data + 1 + tag_bytes, "a piece is sealed");
    ++frames;
    const auto added = back.add(receiver, body);
    fuzz::require(added && *added == message->done(), "a piece sent reads back");
  }
  fuzz::require(frames == (text.size() + piece_data - 1) / piece_data, "one frame per 60,000 bytes");
  fuzz::require(back.take_text() == text, "the text sent again reads back alike");
}

class Reader {
 public:
  Reader() { text_.clear(); }

  void take(ByteView body) {
    Bytes& plaintext = scratch().opened;
    const bool authentic = copy_.open(body, plaintext).ok();
    const auto added = message_.add(receiver_, body);
    if (!authentic) {
      fuzz::require(!added && added.error().message == messages::not_authentic, "a body that does not open is refused");
      return;
    }
    if (plaintext.size() < 2 || plaintext[0] > 1 || text_.size() + plaintext.size() - 1 > max_message) {
      fuzz::require(!added && added.error().message == messages::piece_invalid, "a piece out of form is refused");
      return;
    }
    text_.append(reinterpret_cast<const char*>(plaintext.data()) + 1, plaintext.size() - 1);
    fuzz::require(added && *added == (plaintext[0] == 1), "the message ends where the flag says");
    if (!*added) return;
    fuzz::require(message_.take_text() == text_, "a message holds the data of its pieces");
    check_sent_again(text_);
    text_.clear();
    message_ = IncomingMessage();
  }

 private:
  Transport receiver_ = ends().receiver();
  Transport copy_ = ends().receiver();
  IncomingMessage message_;
  std::string& text_ = scratch().text;
};

// The next body of `input`, taken from it.
ByteView next_body(Transport& sender, std::string_view& input) {
  const auto kind = static_cast<std::uint8_t>(input[0]);
  const std::size_t length = static_cast<std::uint8_t>(input[1]) << 8 | static_cast<std::uint8_t>(input[2]);
  input.remove_prefix(3);
  Bytes& body = scratch().body;
  if (kind == raw_body) {
    const std::string_view given = input.substr(0, length);
    input.remove_prefix(given.size());
    body.assign(given.begin(), given.end());
    return body;
  }
  const std::size_t count = input.empty() ? 0 : static_cast<std::uint8_t>(input.front());
  if (!input.empty()) input.remove_prefix(1);
  const std::string_view given = input.substr(0, std::min(count, length));
  input.remove_prefix(given.size());
  std::string& plaintext = scratch().plaintext;
  plaintext.assign(kind == no_flag ? 0 : 1, static_cast<char>(kind));
  plaintext += given;
  plaintext.resize(std::min(plaintext.size() + length - given.size(), max_frame_body - tag_bytes), 'x');
  fuzz::require(sender.seal({fuzz::bytes_of(plaintext)}, body).ok(), "the dialing end seals");
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = fuzz::text_of(data, size);
  auto sender = ends().sender();
  Reader reader;
  for (std::size_t sent = 0; input.size() >= 3 && sent <= most_bytes;) {
    const ByteView body = next_body(sender, input);
    sent += body.size();
    reader.take(body);
  }
  return 0;
}
