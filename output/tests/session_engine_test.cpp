#include "output/rtpmidi/session_engine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace output::rtpmidi {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::stoi(digits.substr(i, 2), nullptr, 16));
  return out;
}

const Endpoint peer{{127, 0, 0, 1}, 5004};
const Endpoint peer_data{{127, 0, 0, 1}, 5005};
const Identity ids{0x11223344, 0x55667788, 0x8001, 0xFFFFFFFF};
const Clock::time_point t0{};

// The peer's OK for token 0x11223344 with SSRC 0xCAFEBABE, name "peer".
const auto ok_reply = hex("FFFF 4F4B 00000002 11223344 CAFEBABE 70656572 00");

// The invitation and end packets carry the version, token, SSRC and name.
TEST(SessionWire, SessionPacketBytes) {
  const auto in = session_packet("IN", 0x11223344, 0x55667788);
  EXPECT_EQ(std::vector<std::uint8_t>(in.begin(), in.end()),
            hex("FFFF 494E 00000002 11223344 55667788 444956414449205A657A6F646F646100"));
}

// Header bytes of the short and the long length form.
TEST(SessionWire, DataPacketHeaderByLength) {
  struct Case {
    std::size_t length;
    std::vector<std::uint8_t> header;
  };
  for (const auto& c : {Case{15, {0x0F}}, Case{16, {0x80, 0x10}}, Case{4095, {0x8F, 0xFF}}}) {
    const std::vector<std::uint8_t> midi(c.length, 0x40);
    const auto p = data_packet(0xFFFF, 7, 1, midi);
    EXPECT_EQ(p.size(), 12 + c.header.size() + c.length);
    EXPECT_EQ(std::vector<std::uint8_t>(p.begin() + 12, p.begin() + 12 + c.header.size()), c.header);
    EXPECT_EQ(p[0], 0x80);
    EXPECT_EQ(p[1], 0xE1);
  }
}

struct Opened {
  SessionEngine engine{peer, ids};
  Opened() {
    EXPECT_TRUE(engine.invitation_due(Port::control, t0).ok());
    EXPECT_TRUE(engine.on_invitation_reply(Port::control, peer, ok_reply).value());
    EXPECT_TRUE(engine.on_invitation_reply(Port::data, peer_data, ok_reply).value());
    engine.begin(t0);
  }
};

// Invitations go out at 0, 1 and 2 s; at 3 s the peer has not answered.
TEST(SessionEngine, InvitationRepeatsThenTimesOut) {
  SessionEngine e(peer, ids);
  int sent = 0;
  for (auto t = 0ms; t < 3000ms; t += 5ms) {
    auto due = e.invitation_due(Port::control, t0 + t);
    ASSERT_TRUE(due.ok());
    if (*due) ++sent;
  }
  EXPECT_EQ(sent, 3);
  const auto late = e.invitation_due(Port::control, t0 + 3s);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().message, "MIDI-sessie antwoordt niet; er zijn geen MIDI-berichten verstuurd");
}

// Replies that are not ours are skipped; refusals and bad identities fail.
TEST(SessionEngine, InvitationReplies) {
  struct Case {
    Endpoint from;
    std::string bytes;
    std::string error;
  };  // error empty: skipped
  const Case cases[] = {
      {{{127, 0, 0, 1}, 5006}, "FFFF4F4B000000021122334400000009", ""},  // other port
      {peer, "FFFF4F4B000000029999999900000009", ""},                    // other token
      {peer, "FFFF4F4B000000031122334400000009", ""},                    // version 3
      {peer, "FFFF4F4B0000000211223344", ""},                            // short
      {peer, "FFFF4E4F000000021122334400000009", "MIDI-sessie heeft de uitnodiging geweigerd"},
      {peer, "FFFF4F4B000000021122334400000000", "MIDI-sessie heeft geen geldige identiteit"},
  };
  for (const auto& c : cases) {
    SessionEngine e(peer, ids);
    const auto r = e.on_invitation_reply(Port::control, c.from, hex(c.bytes));
    if (c.error.empty()) {
      EXPECT_FALSE(r.value()) << c.bytes;
    } else {
      ASSERT_FALSE(r.ok()) << c.bytes;
      EXPECT_EQ(r.error().message, c.error);
    }
  }
}

// The data port must answer with the control port's SSRC.
TEST(SessionEngine, SsrcMustMatchBetweenPorts) {
  SessionEngine e(peer, ids);
  EXPECT_TRUE(e.on_invitation_reply(Port::control, peer, ok_reply).value());
  const auto r = e.on_invitation_reply(Port::data, peer_data, hex("FFFF4F4B0000000211223344CAFEBABF"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "MIDI-sessie-identiteit verschilt tussen de twee poorten");
}

// A matching answer completes the exchange with a count-2 packet; a wrong stamp does not.
TEST(SessionEngine, ClockExchange) {
  Opened o;
  auto& e = o.engine;
  const auto request = e.clock_request(t0);
  EXPECT_EQ(request.bytes, hex("FFFF434B 55667788 00000000 00000000FFFFFFFF 0000000000000000 0000000000000000"));
  e.clock_request_sent(request, t0);
  const auto wrong = hex("FFFF434B CAFEBABE 01000000 00000000FFFFFFFE 0000000000001234 0000000000000000");
  EXPECT_FALSE(e.on_datagram(Port::data, peer_data, wrong, t0 + 1ms));
  EXPECT_FALSE(e.synchronised());
  const auto answer = hex("FFFF434B CAFEBABE 01000000 00000000FFFFFFFF 0000000000001234 0000000000000000");
  EXPECT_FALSE(e.on_datagram(Port::control, peer, answer, t0 + 1ms));  // control port: ignored
  const auto confirm = e.on_datagram(Port::data, peer_data, answer, t0 + 1ms);
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->bytes, hex("FFFF434B 55667788 02000000 00000000FFFFFFFF 0000000000001234 0000000100000009"));
  EXPECT_TRUE(e.synchronised());
}

// The peer's request is answered at once with count 1.
TEST(SessionEngine, AnswersPeerClockRequest) {
  Opened o;
  const auto ask = hex("FFFF434B CAFEBABE 00000000 0000000000000042 0000000000000000 0000000000000000");
  const auto reply = o.engine.on_datagram(Port::data, peer_data, ask, t0 + 10ms);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->bytes, hex("FFFF434B 55667788 01000000 0000000000000042 0000000100000063 0000000000000000"));
}

// Only a BY of 16 bytes or more with the peer's SSRC ends the session.
TEST(SessionEngine, ByeFromPeer) {
  Opened o;
  auto& e = o.engine;
  e.clock_request_sent(e.clock_request(t0), t0);
  EXPECT_FALSE(e.on_datagram(Port::control, peer, hex("FFFF4259000000021122334400000009"), t0));
  EXPECT_FALSE(e.on_datagram(Port::control, peer, hex("FFFF425900000002112233"), t0));
  EXPECT_TRUE(e.clock_request_due(t0).ok());
  EXPECT_FALSE(e.on_datagram(Port::data, peer_data, hex("FFFF42590000000211223344CAFEBABE"), t0));
  const auto after = e.clock_request_due(t0);
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().message, "MIDI-sessie is verlopen; deze cue wordt niet herhaald");
}

// Set-up counts as 50 s since the last exchange; after one, a new request
// is due past 20 s and the session expires past 55 s.
TEST(SessionEngine, ResyncAndExpiry) {
  Opened o;
  auto& e = o.engine;
  EXPECT_FALSE(e.clock_request_due(t0 + 5s + 1ms).ok());
  e.clock_request_sent(e.clock_request(t0), t0);
  const auto answer = hex("FFFF434B CAFEBABE 01000000 00000000FFFFFFFF 0000000000000000 0000000000000000");
  ASSERT_TRUE(e.on_datagram(Port::data, peer_data, answer, t0));
  EXPECT_FALSE(e.clock_request_due(t0 + 20s).value());
  EXPECT_TRUE(e.clock_request_due(t0 + 20s + 1ms).value());
  EXPECT_TRUE(e.clock_request_due(t0 + 55s).ok());
  EXPECT_FALSE(e.clock_request_due(t0 + 55s + 1ms).ok());
}

// Sequence wraps; the timestamp is the low 32 bits; sizes outside 1..4095 are refused.
TEST(SessionEngine, MidiPackets) {
  SessionEngine e(peer, Identity{1, 2, 0xFFFF, 0xFFFFFFFF});
  e.begin(t0);
  const std::vector<std::uint8_t> note{0x90, 0x3C, 0x7F};
  const auto first = e.midi(note, t0 + 100us);
  EXPECT_EQ(first.value().bytes, hex("80E1 FFFF 00000000 00000002 03 903C7F"));
  e.midi_sent();
  EXPECT_EQ(e.sequence(), 0);
  EXPECT_FALSE(e.midi({}, t0).ok());
  EXPECT_EQ(e.midi(std::vector<std::uint8_t>(4096, 0), t0).error().message, "MIDI-pakket te groot");
}

}  // namespace
}  // namespace output::rtpmidi
