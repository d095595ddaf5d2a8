// A session with an independent RTP-MIDI implementation: the npm package
// rtpmidi (output/tests/rtpmidi-peer, installed by scripts/install.sh) as
// the responder on loopback.

#include <gtest/gtest.h>

#include "core/json/value.hpp"
#include "output/codec/midi_codec.hpp"
#include "output/rtpmidi/udp_session.hpp"
#include "platform/tests/child_process.hpp"
#include "test_paths/source_dir.hpp"

namespace output::rtpmidi {
namespace {

using namespace std::chrono_literals;

const Identity ids{0x01020304, 0x0A0B0C0D, 0xFFFE, 0xFFFFFFFF};

class NpmPeer {
 public:
  NpmPeer() : process_({"/usr/bin/env", "node", DIVADI_SOURCE_DIR "/output/tests/rtpmidi-peer/responder.js"}) {
    if (const auto first = next(10s); first && first->contains("port"))
      port = static_cast<std::uint16_t>((*first)["port"].get<int>());
  }
  std::optional<core::json::Value> next(std::chrono::milliseconds timeout) {
    const auto line = process_.read_line(timeout);
    if (!line) return std::nullopt;
    return core::json::Value::parse(*line, nullptr, false);
  }
  // "added", "removed" and the MIDI commands as hex, until none came for 500 ms.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    while (const auto e = next(500ms)) out.push_back((*e)[e->contains("midi") ? "midi" : "stream"].get<std::string>());
    return out;
  }
  std::uint16_t port = 0;

 private:
  platform::testing::ChildProcess process_;
};

// Invitation, clock exchange, MIDI with the sequence wrapping past 65535,
// and the end, as the other implementation reads them. (It reads SysEx
// segments as loose bytes, so those are left to the tshark test.)
TEST(NpmRtpMidiPeer, SessionWithAnotherImplementation) {
  NpmPeer peer;
  ASSERT_NE(peer.port, 0) << "the rtpmidi responder did not start (npm ci in output/tests/rtpmidi-peer)";
  auto session = open_session({{127, 0, 0, 1}, peer.port}, ids, [] { return true; });
  ASSERT_TRUE(session.ok()) << session.error().message;
  const std::vector<codec::Bytes> messages{{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x5A}, {0xC0, 0x05}, {0x80, 0x3C, 0x00}};
  for (const auto& m : messages) ASSERT_TRUE(send_midi(*session, m).ok());
  end_session(std::move(*session));
  EXPECT_EQ(peer.events(), (std::vector<std::string>{"added", "903c64", "b0075a", "c005", "803c00", "removed"}));
}

}  // namespace
}  // namespace output::rtpmidi
