#include "output/rtpmidi/udp_session.hpp"

#include <gtest/gtest.h>

#include "output/rtpmidi/udp_io.hpp"
#include "output/tests/rtpmidi_responder.hpp"

namespace output::rtpmidi {
namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

const Identity ids{0x11223344, 0x55667788, 0xFFFF, 7};
const auto always = [] { return true; };

std::string sevenfs(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "7f";
  return out;
}

// A whole session against the responder: invitation on both ports, the
// clock exchange, MIDI with its sequence wrapping, and "BY" to both ports.
TEST(UdpSession, OpenSendEnd) {
  testing::Responder peer("ok");
  ASSERT_TRUE(peer.ready());
  auto session = open_session(peer.control(), ids, always);
  ASSERT_TRUE(session.ok()) << session.error().message;
  EXPECT_TRUE(session->engine.synchronised());
  const std::vector<std::uint8_t> note{0x90, 0x3C, 0x64};
  ASSERT_TRUE(send_midi(*session, note).ok());
  EXPECT_EQ(session->engine.sequence(), 0);
  ASSERT_TRUE(send_midi(*session, std::vector<std::uint8_t>(20, 0x7F)).ok());
  EXPECT_EQ(send_midi(*session, {}).error().message, "MIDI-pakket te groot");
  RtpMidiTable table;
  table.emplace(peer.control(), std::move(*session));
  EXPECT_NE(find_session(table, peer.control()), nullptr);
  end_all_sessions(table);
  EXPECT_EQ(peer.events(), (Events{"control IN", "control BY", "data IN", "data CK 0", "data CK 2", "data MIDI 903c64",
                                   "data MIDI " + sevenfs(20), "data BY"}));
}

// Set-ups that fail: what each answers and what the peer saw. A refusal or
// a cancelled invitation sends no "BY"; a session that never got its clock
// answer is ended on both ports.
TEST(UdpSession, FailedSetUps) {
  struct Case {
    std::string mode;
    bool current;
    std::string error;
    Events seen;
  };
  const Case cases[] = {
      {"refuse-data", true, "MIDI-sessie heeft de uitnodiging geweigerd", {"control IN", "data IN"}},
      {"ok", false, "MIDI-verbinding geannuleerd", {}},
      {"no-clock",
       true,
       "MIDI-kloksynchronisatie niet bevestigd; niets verstuurd",
       {"control IN", "control BY", "data IN", "data CK 0", "data BY"}},
  };
  for (const auto& c : cases) {
    testing::Responder peer(c.mode);
    ASSERT_TRUE(peer.ready());
    const auto session = open_session(peer.control(), ids, [&] { return c.current; });
    ASSERT_FALSE(session.ok()) << c.mode;
    EXPECT_EQ(session.error().message, c.error);
    EXPECT_EQ(peer.events(), c.seen) << c.mode;
  }
}

// Linux reports no ICMP error on an unconnected UDP socket, so a peer that
// is not there gives the time-out after 3 s, not "niet bereikbaar".
TEST(UdpSession, AbsentPeerTimesOut) {
  const auto probe = bound_udp_socket({127, 0, 0, 1}, 0);  // held, so that nobody else takes the port
  const Endpoint nobody = *local_endpoint(probe);
  const auto began = Clock::now();
  const auto session = open_session(nobody, ids, always);
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().message, "MIDI-sessie antwoordt niet; er zijn geen MIDI-berichten verstuurd");
  EXPECT_GE(Clock::now() - began, 3s);
  EXPECT_EQ(open_session({{127, 0, 0, 1}, 65535}, ids, always).error().message, "MIDI-poort te hoog");
}

// Control ports are even, so that peers which answer by the port's parity
// answer from the right port.
TEST(UdpSession, PortPairStartsEven) {
  for (int i = 0; i < 20; ++i) {
    const auto pair = bind_port_pair({127, 0, 0, 1});
    ASSERT_TRUE(pair.ok());
    const auto control = local_endpoint(pair->first)->port;
    EXPECT_EQ(control % 2, 0);
    EXPECT_EQ(local_endpoint(pair->second)->port, control + 1);
  }
}

}  // namespace
}  // namespace output::rtpmidi
