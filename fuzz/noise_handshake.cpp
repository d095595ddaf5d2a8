// The handshake's two messages as any peer on the LAN may send them: the
// first byte picks the message, the rest is its body. Even: the first
// message, read by the accepting end, and the same body as one frame on a
// socket pair to the accepting device's whole set-up; odd: the second, read
// by the dialing end once it wrote its first.
//
// Both ends fix their ephemeral keys, so what the key's holder writes is
// known byte for byte: a message reads only where it is that message for
// the payload it gives, and then both ends finish with the same handshake
// hash and ciphers that open what the other seals. The set-up reads a first
// message exactly where the handshake does, answers it with a second that
// the dialing end reads, and otherwise refuses it with the channel's own
// message.

#include <sys/socket.h>

#include <algorithm>
#include <optional>

#include "fuzz/band_channel.hpp"
#include "network/wire/frame_io.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/session.hpp"

namespace {

using network::noise::Bytes;
using network::noise::ByteView;
using network::noise::CipherState;
using network::noise::Handshake;

bool same_bytes(const Bytes& bytes, ByteView view) { return std::ranges::equal(bytes, view); }

void check_seal(CipherState& from, CipherState& to) {
  const Bytes text = {'b', 'a', 'n', 'd'};
  Bytes sealed, opened;
  fuzz::require(from.encrypt({}, {text}, sealed) && to.decrypt({}, sealed, opened) && opened == text,
                "each end opens what the other seals");
}

// Both ends have finished the handshake.
void check_agreement(Handshake& initiator, Handshake& responder) {
  fuzz::require(initiator.handshake_hash() == responder.handshake_hash(), "both ends have the same handshake hash");
  auto dialing = initiator.split();
  auto accepting = responder.split();
  fuzz::require(dialing && accepting, "both ends split");
  check_seal(dialing->first, accepting->first);
  check_seal(accepting->second, dialing->second);
}

// The accepting device's set-up with `message` as the first frame on its
// socket; gives whether it opened a session. A session it opened has
// answered with a second message that the dialing end reads, and opens
// what that end then seals.
bool set_up_reads(ByteView message, const std::optional<Bytes>& payload) {
  int fds[2];
  fuzz::require(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0, "a socket pair opens");
  const network::wire::Socket dialing(fds[0]);
  fuzz::require(network::wire::write_frame(fds[0], message).ok(), "the pair takes the frame");
  ::shutdown(fds[0], SHUT_WR);
  auto session = network::wire::open_session(network::wire::Socket(fds[1]), fuzz::band_key, false,
                                             network::wire::labels::band_session);
  if (!session) {
    const auto expected =
        message.empty() ? network::wire::messages::empty_frame : network::wire::messages::key_mismatch;
    fuzz::require(session.error().message == expected, "the set-up refuses with the channel's message");
    return false;
  }
  fuzz::require(payload.has_value(), "the set-up reads only what the handshake reads");
  auto initiator = fuzz::band_end(true);
  fuzz::require(static_cast<bool>(initiator.write_message(*payload)), "the dialing end writes again");
  const auto answer = network::wire::read_frame(fds[0]);
  fuzz::require(answer && answer->size() == 48 && initiator.read_message(*answer), "the answer reads");
  auto ciphers = initiator.split();
  fuzz::require(static_cast<bool>(ciphers), "the dialing end splits");
  const Bytes text = {'s', 'e', 't'};
  Bytes sealed, opened;
  fuzz::require(
      ciphers->first.encrypt({}, {text}, sealed) && session->transport().open(sealed, opened).ok() && opened == text,
      "the session opens what the dialing end seals");
  return true;
}

void first_message(ByteView message) {
  auto initiator = fuzz::band_end(true);
  auto responder = fuzz::band_end(false);
  const auto payload = responder.read_message(message);
  fuzz::require(set_up_reads(message, payload) == payload.has_value(), "the set-up reads what the handshake reads");
  if (!payload) return;
  const auto written = initiator.write_message(*payload);
  fuzz::require(written && same_bytes(*written, message), "a first message reads only as the key's holder writes it");
  const auto second = responder.write_message({});
  fuzz::require(second && initiator.read_message(*second), "the dialing end reads the answer");
  check_agreement(initiator, responder);
}

void second_message(ByteView message) {
  auto initiator = fuzz::band_end(true);
  auto responder = fuzz::band_end(false);
  const auto first = initiator.write_message({});
  fuzz::require(first && responder.read_message(*first), "the accepting end reads the first message");
  const auto payload = initiator.read_message(message);
  if (!payload) return;
  const auto written = responder.write_message(*payload);
  fuzz::require(written && same_bytes(*written, message), "a second message reads only as the key's holder writes it");
  check_agreement(initiator, responder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A frame holds no more.
  const ByteView message(data + 1, std::min(size - 1, network::wire::max_frame_body));
  if ((data[0] & 1) == 0) {
    first_message(message);
  } else {
    second_message(message);
  }
  return 0;
}
