/*
 * Runs both sides of the Noise handshake in memory, with the test carrying each message from one
 * to the other. The order is fixed: the initiator writes message 1, the responder reads it and
 * writes message 2, the initiator reads that, and then both split into a pair of transport
 * ciphers. One test compares every byte with known values; the others check that a wrong prologue,
 * key, turn, length or byte is refused.
 */
#include "network/noise/handshake.hpp"

#include <gtest/gtest.h>

#include "network/tests/hex.hpp"

namespace network::noise {
namespace {

using test::array_from_hex;
using test::from_hex;
using test::to_hex;

// The published Noise test vector of this pattern (the cacophony set):
// prologue "John Galt", both ephemerals fixed, payloads in the handshake
// messages and four transport messages after it.
struct Vector {
  const char* prologue = "4a6f686e2047616c74";
  const char* psk = "54686973206973206d7920417573747269616e20706572737065637469766521";
  // With these fixed the messages come out the same on every run; the other tests leave them out.
  const char* init_ephemeral = "893e28b9dc6ca8d611ab664754b8ceb7bac5117349a4439a6b0569da977c464a";
  const char* resp_ephemeral = "bbdb4cdbd309f1a1f2e1456967fe288cadd6f712d65dc7b7793d5e63da6b375b";
  const char* handshake_hash = "f4d03dc34495c95729ea6de9e1b59004b59733102488b3e24bc441e0be208eaf";
  struct Message {
    const char* payload;
    const char* ciphertext;
  };
  // The first two are the handshake messages, 48 bytes longer than their payload: a 32-byte key
  // and a 16-byte tag, so 16 bytes become 64. The other four gain only the tag, so 11 bytes become
  // 27.
  Message messages[6] = {
      {"4c756477696720766f6e204d69736573",
       "ca35def5ae56cec33dc2036731ab14896bc4c75dbb07a61f879f8e3afa4c794479b962b8aff8485742ac32f905ba45369e2465fb59e"
       "138a93d67a0d1266b6a54"},
      {"4d757272617920526f746862617264",
       "95ebc60d2b1fa672c1f46a8aa265ef51bfe38e7ccb39ec5be34069f144808843d6062704d5a9c422a8e834423f8c1feada7e8d0d910a"
       "1a2cd030fb584221e3"},
      {"462e20412e20486179656b", "e632c3763d7669067383433197a3baddf146e9e70ad4b4e9e59e0f"},
      {"4361726c204d656e676572", "64c6bee32ea91c8474bb4c21d7a700109ad45af77b29764ba5eb1e"},
      {"4a65616e2d426170746973746520536179", "e2fa0bed0603b62d3ccac2ecabbf3fe33f3e86514909b323361626266cb2471cc8"},
      {"457567656e2042f6686d20766f6e2042617765726b",
       "0c01dc9cec1fe4ddd692e8dd32188aa351088dc91183639a53b57aa4692b5ebdef8b8ca111"},
  };
};

// Both sides reproduce every byte of the published vector and read each
// other's messages back to the payloads.
TEST(NoiseHandshake, ReproducesThePublishedVector) {
  const Vector v;
  const auto prologue = from_hex(v.prologue);
  const auto psk = array_from_hex<32>(v.psk);
  auto initiator = Handshake::start(true, prologue, psk, array_from_hex<32>(v.init_ephemeral));
  auto responder = Handshake::start(false, prologue, psk, array_from_hex<32>(v.resp_ephemeral));
  ASSERT_TRUE(initiator && responder);

  auto m1 = initiator->write_message(from_hex(v.messages[0].payload));
  ASSERT_TRUE(m1);
  EXPECT_EQ(to_hex(*m1), v.messages[0].ciphertext);
  // Reading is also what gives the responder its turn to write message 2.
  auto p1 = responder->read_message(*m1);
  ASSERT_TRUE(p1);
  EXPECT_EQ(to_hex(*p1), v.messages[0].payload);

  auto m2 = responder->write_message(from_hex(v.messages[1].payload));
  ASSERT_TRUE(m2);
  EXPECT_EQ(to_hex(*m2), v.messages[1].ciphertext);
  auto p2 = initiator->read_message(*m2);
  ASSERT_TRUE(p2);
  EXPECT_EQ(to_hex(*p2), v.messages[1].payload);

  // The hash covers all that was exchanged, so equal values show that both sides saw the same
  // handshake. It is read after message 2, when it is final.
  EXPECT_EQ(to_hex(initiator->handshake_hash()), v.handshake_hash);
  EXPECT_EQ(to_hex(responder->handshake_hash()), v.handshake_hash);

  auto ic = initiator->split();
  auto rc = responder->split();
  ASSERT_TRUE(ic && rc);
  for (int i = 2; i < 6; ++i) {
    // Messages 2 and 4 go from initiator to responder, 3 and 5 go back. The first cipher of each
    // pair serves the initiator's direction and the second the responder's, so the sender's
    // `first` is opened with the receiver's `first`. Each cipher handles two messages, which
    // therefore have to be taken in order.
    const bool from_initiator = i % 2 == 0;
    CipherState& send = from_initiator ? ic->first : rc->second;
    CipherState& receive = from_initiator ? rc->first : ic->second;
    Bytes sealed, opened;
    ASSERT_TRUE(send.encrypt({}, {from_hex(v.messages[i].payload)}, sealed));
    EXPECT_EQ(to_hex(sealed), v.messages[i].ciphertext) << "message " << i;
    ASSERT_TRUE(receive.decrypt({}, sealed, opened));
    EXPECT_EQ(to_hex(opened), v.messages[i].payload);
  }
}

// What the responder holds in place of the initiator's values. Each case changes one thing:
// "label" keeps the key byte 0x21 and alters the prologue, "key" keeps the prologue and ends in
// 0x22.
struct Mismatch {
  const char* name;
  const char* responder_prologue;
  std::uint8_t responder_psk_last;
};

// A responder with another prologue or another key refuses message 1.
TEST(NoiseHandshake, AnotherPrologueOrKeyFailsAtTheFirstMessage) {
  const Mismatch cases[] = {{"label", "other", 0x21}, {"key", "same", 0x22}};
  for (const auto& c : cases) {
    const std::string same = "same";
    Key psk{};
    psk[31] = 0x21;
    Key other = psk;
    other[31] = c.responder_psk_last;
    const std::string prologue(c.responder_prologue);
    auto initiator = Handshake::start(true, {reinterpret_cast<const std::uint8_t*>(same.data()), same.size()}, psk);
    auto responder =
        Handshake::start(false, {reinterpret_cast<const std::uint8_t*>(prologue.data()), prologue.size()}, other);
    // The initiator cannot notice the mismatch, so writing succeeds. With an empty payload the
    // message is the 32-byte key and the 16-byte tag, 48 bytes in all.
    auto m1 = initiator->write_message({});
    ASSERT_TRUE(m1);
    EXPECT_EQ(m1->size(), 48u);
    EXPECT_FALSE(responder->read_message(*m1)) << c.name;
  }
}

// Turns are kept: no side writes twice, reads its own turn, or splits early;
// a message shorter than a key is refused.
TEST(NoiseHandshake, KeepsTurnsAndRefusesShortMessages) {
  const Key psk{};
  auto initiator = Handshake::start(true, {}, psk);
  auto responder = Handshake::start(false, {}, psk);
  EXPECT_FALSE(responder->write_message({}));
  // 48 bytes is the right length for an empty payload, so the refusal is about the turn and not
  // the size.
  EXPECT_FALSE(initiator->read_message(Bytes(48)));
  EXPECT_FALSE(initiator->split());
  auto m1 = initiator->write_message({});
  ASSERT_TRUE(m1);
  EXPECT_FALSE(initiator->write_message({}));
  // One byte less than the 32-byte key that opens the message.
  EXPECT_FALSE(responder->read_message(ByteView(*m1).first(31)));
}

// A flipped bit anywhere in either handshake message is refused.
TEST(NoiseHandshake, RefusesEveryAlteredByte) {
  const Key psk{1, 2, 3};
  // 48 is the full length of either message with an empty payload: positions 0 to 31 fall in the
  // key, 32 to 47 in the tag. Every position gets new handshakes, so no earlier refusal can
  // influence the next.
  for (std::size_t at = 0; at < 48; ++at) {
    auto initiator = Handshake::start(true, {}, psk);
    auto responder = Handshake::start(false, {}, psk);
    auto m1 = *initiator->write_message({});
    Bytes altered = m1;
    altered[at] ^= 0x01;
    EXPECT_FALSE(responder->read_message(altered)) << "message 1 byte " << at;
    // The first responder has already been given the altered message, so a new one reads the
    // intact m1 and produces a genuine answer.
    auto fresh = Handshake::start(false, {}, psk);
    ASSERT_TRUE(fresh->read_message(m1));
    auto m2 = *fresh->write_message({});
    // This answer belongs to the m1 that `initiator` wrote, so the flipped bit is the only reason
    // left to refuse it.
    m2[at] ^= 0x80;
    EXPECT_FALSE(initiator->read_message(m2)) << "message 2 byte " << at;
  }
}

}  // namespace
}  // namespace network::noise
