#include "network/wire/pieces.hpp"

#include <gtest/gtest.h>

#include "network/tests/hex.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

// A matched pair of transports, as both ends hold them after a handshake.
struct Ends {
  Transport initiator;
  Transport responder;
};

Ends handshake(std::string_view label = labels::band_session, const noise::Key& key = noise::Key{9},
               std::optional<noise::PrivateKey> init_e = {}, std::optional<noise::PrivateKey> resp_e = {}) {
  const noise::ByteView prologue(reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
  auto i = noise::Handshake::start(true, prologue, key, init_e);
  auto r = noise::Handshake::start(false, prologue, key, resp_e);
  auto m1 = i->write_message({});
  EXPECT_TRUE(r->read_message(*m1));
  auto m2 = r->write_message({});
  EXPECT_TRUE(i->read_message(*m2));
  return {Transport(std::move(*i->split()), true), Transport(std::move(*r->split()), false)};
}

// The frame bodies of one message, as the sender cuts them.
std::vector<Bytes> bodies_of(Transport& sender, core::Result<OutgoingMessage> message) {
  EXPECT_TRUE(message);
  std::vector<Bytes> bodies;
  while (message && !message->done()) {
    Bytes body;
    EXPECT_TRUE(message->next(sender, body));
    bodies.push_back(body);
  }
  return bodies;
}

std::vector<Bytes> cut(Transport& sender, std::string_view text) { return bodies_of(sender, OutgoingMessage::of(text)); }

// A text whose bytes differ from their neighbours, so that a piece out of
// place shows.
std::string varied_text(std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

// The handshake and first frame of each direction with both ephemerals fixed
// and the band session's label, as python3-dissononce made them
// (tests/noise_peer.py transcript).
TEST(WirePieces, MatchesTheIndependentPeersTranscript) {
  const auto key = test::array_from_hex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const auto init_e = test::array_from_hex<32>("202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f");
  const auto resp_e = test::array_from_hex<32>("4142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f60");
  const std::string_view label = labels::band_session;
  const noise::ByteView prologue(reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
  auto i = noise::Handshake::start(true, prologue, key, init_e);
  auto r = noise::Handshake::start(false, prologue, key, resp_e);
  auto m1 = i->write_message({});
  EXPECT_EQ(test::to_hex(*m1),
            "358072d6365880d1aeea329adf9121383851ed21a28e3b75e965d0d2cd1662547a88caffda63ea2e76d6abb9a0b05af0");
  ASSERT_TRUE(r->read_message(*m1));
  auto m2 = r->write_message({});
  EXPECT_EQ(test::to_hex(*m2),
            "64b101b1d0be5a8704bd078f9895001fc03e8e9f9522f188dd128d9846d48466cafd2fda3a99f3fd409d69cff93c632d");
  ASSERT_TRUE(i->read_message(*m2));
  Transport initiator(std::move(*i->split()), true);
  Transport responder(std::move(*r->split()), false);
  const std::string text = R"({"hello":"band"})";
  EXPECT_EQ(test::to_hex(cut(initiator, text).at(0)),
            "5b483cfe33e194028a9234e8098fa7e68a150dc02ca62a85eb3aff0ddeaa9a2459");
  EXPECT_EQ(test::to_hex(cut(responder, text).at(0)),
            "23c1657c660aeb4fd3cf680be897481d865faa2f33e327ac2d61534f6a902ee59d");
}

struct Cutting {
  std::size_t length;
  std::size_t frames;
  std::size_t last_data;  // data bytes of the last piece
};

// Texts are cut into 60,000-byte pieces, the flag only on the last, and read
// back whole.
TEST(WirePieces, CutsAtSixtyThousandBytesAndReassembles) {
  const Cutting cases[] = {
      {1, 1, 1}, {60'000, 1, 60'000}, {60'001, 2, 1}, {120'000, 2, 60'000}, {max_message, 123, 20'032},
  };
  auto ends = handshake();
  for (const auto& c : cases) {
    std::string text(c.length, 'x');
    const auto bodies = cut(ends.initiator, text);
    ASSERT_EQ(bodies.size(), c.frames) << c.length;
    for (std::size_t f = 0; f + 1 < bodies.size(); ++f) EXPECT_EQ(bodies[f].size(), piece_data + 17);
    EXPECT_EQ(bodies.back().size(), c.last_data + 17);
    IncomingMessage incoming;
    for (std::size_t f = 0; f < bodies.size(); ++f) {
      auto last = incoming.add(ends.responder, bodies[f]);
      ASSERT_TRUE(last) << c.length;
      EXPECT_EQ(*last, f + 1 == bodies.size());
    }
    EXPECT_EQ(incoming.take_text(), text);
  }
}

// One byte past 7 MiB, or nothing at all, is refused before any piece.
TEST(WirePieces, RefusesTextsOutsideTheLimits) {
  EXPECT_EQ(OutgoingMessage::of(std::string(max_message + 1, 'x')).error().message, messages::message_too_large);
  EXPECT_EQ(OutgoingMessage::of("").error().message, messages::data_invalid);
  const std::string half(max_message / 2 + 1, 'x');
  EXPECT_EQ(OutgoingMessage::of(std::vector<std::string_view>{half, half}).error().message, messages::message_too_large);
  EXPECT_EQ(OutgoingMessage::of(std::vector<std::string_view>{"", ""}).error().message, messages::data_invalid);
}

struct Piecing {
  const char* name;
  std::size_t length;
  std::vector<std::size_t> lengths;  // of the first pieces; the rest of the text is the last
};

// A text handed over in pieces goes out as the very bodies of the joined
// text, wherever its pieces end against the 60,000-byte cuts.
TEST(WirePieces, SealsPiecesIntoTheBodiesOfTheJoinedText) {
  const Piecing cases[] = {
      {"empty pieces around and between", 10, {0, 0, 4, 0, 6, 0}},
      {"a piece ends at the cut", 120'001, {60'000, 60'000}},
      {"a piece spans the cut", 140'000, {59'999, 2, 70'000}},
      {"a piece spans several frames", 200'000, {5, 190'000}},
      {"many small pieces", 63'100, std::vector<std::size_t>(9'000, 7)},
  };
  const noise::PrivateKey init_e{1}, resp_e{2};
  for (const auto& c : cases) {
    const std::string text = varied_text(c.length);
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    for (const std::size_t length : c.lengths) {
      pieces.push_back(std::string_view(text).substr(at, length));
      at += length;
    }
    pieces.push_back(std::string_view(text).substr(at));
    auto joined = handshake(labels::band_session, noise::Key{9}, init_e, resp_e);
    auto pieced = handshake(labels::band_session, noise::Key{9}, init_e, resp_e);
    EXPECT_EQ(bodies_of(pieced.initiator, OutgoingMessage::of(pieces)), cut(joined.initiator, text)) << c.name;
  }
}

// A receiver takes pieces of any size a frame holds, in any mix.
TEST(WirePieces, AcceptsPiecesOfAnySize) {
  auto ends = handshake();
  const std::size_t sizes[] = {1, 65'518, 7, 60'000, 2};
  std::string expected;
  IncomingMessage incoming;
  for (std::size_t k = 0; k < std::size(sizes); ++k) {
    const std::uint8_t flag[] = {static_cast<std::uint8_t>(k + 1 == std::size(sizes))};
    const Bytes data(sizes[k], static_cast<std::uint8_t>('a' + k));
    expected.append(data.begin(), data.end());
    Bytes body;
    ASSERT_TRUE(ends.initiator.seal({flag, data}, body));
    auto last = incoming.add(ends.responder, body);
    ASSERT_TRUE(last) << sizes[k];
    EXPECT_EQ(*last, k + 1 == std::size(sizes));
  }
  EXPECT_EQ(incoming.take_text(), expected);
}

struct BadPiece {
  const char* name;
  Bytes plaintext;
  std::string_view message;
};

// Pieces that authenticate but are no piece of a message.
TEST(WirePieces, RefusesMalformedPieces) {
  const BadPiece cases[] = {
      {"nothing, not even a flag", {}, messages::piece_invalid}, {"flag only", {1}, messages::piece_invalid},
      {"flag only, not last", {0}, messages::piece_invalid},     {"flag 2", {2, '1'}, messages::piece_invalid},
      {"flag 255", {255, '1'}, messages::piece_invalid},
  };
  for (const auto& c : cases) {
    auto ends = handshake();
    Bytes body;
    ASSERT_TRUE(ends.initiator.seal({c.plaintext}, body));
    IncomingMessage incoming;
    auto result = incoming.add(ends.responder, body);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

// A message that grows past 7 MiB is refused at the piece that crosses it.
TEST(WirePieces, RefusesAMessageGrowingPastTheLimit) {
  auto ends = handshake();
  IncomingMessage incoming;
  const std::uint8_t more[] = {0};
  const Bytes data(65'518, 'x');
  std::size_t total = 0;
  for (;;) {
    Bytes body;
    ASSERT_TRUE(ends.initiator.seal({more, data}, body));
    auto result = incoming.add(ends.responder, body);
    total += data.size();
    if (total > max_message) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message, messages::piece_invalid);
      return;
    }
    ASSERT_TRUE(result);
  }
}

// Short, damaged, replayed and reordered bodies do not authenticate, and
// none of them moves the receive counter.
TEST(WirePieces, RefusesBodiesThatDoNotAuthenticate) {
  auto ends = handshake();
  const auto frames = cut(ends.initiator, std::string(150'000, 'y'));  // three bodies
  Bytes damaged = frames[0];
  damaged[5] ^= 0x10;
  const Bytes refused[] = {Bytes(15, 0), damaged, frames[1], Bytes(65'536, 0)};
  IncomingMessage incoming;
  for (const auto& body : refused) {
    auto result = incoming.add(ends.responder, body);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, messages::not_authentic);
    EXPECT_EQ(ends.responder.receiving().counter(), 0u);
  }
  ASSERT_TRUE(incoming.add(ends.responder, frames[0]));
  auto replay = incoming.add(ends.responder, frames[0]);
  EXPECT_EQ(replay.error().message, messages::not_authentic);
}

// A refused body leaves no byte of it in the text: the same piece sent
// again, and the rest, make the message whole.
TEST(WirePieces, ARefusedBodyLeavesTheTextAsItWas) {
  auto ends = handshake();
  const std::string text = varied_text(150'000);
  const auto frames = cut(ends.initiator, text);  // three bodies
  Bytes damaged = frames[1];
  damaged[100] ^= 0x01;
  IncomingMessage incoming;
  ASSERT_TRUE(incoming.add(ends.responder, frames[0]));
  ASSERT_FALSE(incoming.add(ends.responder, damaged));
  ASSERT_TRUE(incoming.add(ends.responder, frames[1]));
  auto last = incoming.add(ends.responder, frames[2]);
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last);
  EXPECT_EQ(incoming.take_text(), text);
}

// A transport at the exhausted counter neither seals nor opens.
TEST(WirePieces, ExhaustedCountersFail) {
  auto ends = handshake();
  Bytes body;
  ASSERT_TRUE(ends.initiator.seal({Bytes{1, 'x'}}, body));
  ends.initiator.sending().set_counter(noise::CipherState::exhausted);
  ends.responder.receiving().set_counter(noise::CipherState::exhausted);
  Bytes plaintext;
  EXPECT_EQ(ends.initiator.seal({Bytes{1, 'x'}}, body).error().message, messages::encrypt_failed);
  EXPECT_EQ(ends.responder.open(body, plaintext).error().message, messages::not_authentic);
}

}  // namespace
}  // namespace network::wire
