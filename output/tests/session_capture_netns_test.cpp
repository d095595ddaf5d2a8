// A session as tshark decodes it from a capture on loopback, inside a
// network namespace of the test's own: the invitation on both ports, clock
// counts 0 to 2, MIDI commands, SysEx segments and the end on both ports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "output/codec/midi_codec.hpp"
#include "output/rtpmidi/udp_session.hpp"
#include "output/tests/netns.hpp"
#include "output/tests/rtpmidi_responder.hpp"
#include "platform/tests/child_process.hpp"
#include "platform/tests/waiting.hpp"

namespace output::rtpmidi {
namespace {

using namespace std::chrono_literals;

const Identity ids{0x0BADCAFE, 0x12345678, 0x8000, 42};

// Runs in the namespace; leaves the responder's control port in `port_file`.
std::string run_session(const std::string& capture, const std::string& port_file) {
  platform::testing::ChildProcess tshark({"/usr/bin/tshark", "-Q", "-i", "lo", "-f", "udp", "-w", capture});
  // tshark writes the file's header once its filter is on the interface; a
  // loaded machine can take well over ten seconds to get there.
  platform::test::eventually(
      [&] { return std::filesystem::exists(capture) && std::filesystem::file_size(capture) > 0; }, 120s);
  if (!std::filesystem::exists(capture)) return "tshark did not start capturing";
  std::this_thread::sleep_for(500ms);
  testing::Responder peer("ok");
  if (!peer.ready()) return "the responder did not start";
  std::ofstream(port_file) << peer.control().port;
  auto session = open_session(peer.control(), ids, [] { return true; });
  if (!session) return session.error().message;
  std::vector<std::uint8_t> sysex{0xF0, 0x7D};
  sysex.resize(2500, 0x11);
  sysex.push_back(0xF7);
  std::vector<codec::Bytes> messages{{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x5A}, {0xC0, 0x05}};
  for (const auto& segment : codec::segment_sysex(sysex)) messages.push_back(segment);
  for (const auto& m : messages)
    if (auto sent = send_midi(*session, m); !sent) return sent.error().message;
  end_session(std::move(*session));
  std::this_thread::sleep_for(500ms);
  return peer.ready() ? "" : "lost the responder";
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == ';') out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

// One line a datagram: who it went to, then what tshark read in it:
// "peer control IN", "from peer CK 1", "peer data note 60",
// "peer data sysex 0xf0,0xf0".
std::vector<std::string> decode(const std::string& capture, std::uint16_t port) {
  const std::string command = "/usr/bin/tshark -r " + capture +
                              " -T fields -E 'separator=;' -e udp.dstport -e applemidi.command -e applemidi.count"
                              " -e rtpmidi.note -e rtpmidi.controller -e rtpmidi.program -e rtpmidi.common_status"
                              " 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto f = fields(line);
    if (f.size() < 7) continue;
    const auto to = std::stoi(f[0]);
    std::string seen = to == port ? "peer control" : to == port + 1 ? "peer data" : "from peer";
    if (!f[1].empty()) {
      const auto letters = std::stoi(f[1], nullptr, 16);
      seen += std::string(" ") + char(letters >> 8) + char(letters & 0xFF);
    }
    const char* names[] = {"", "", "", "note ", "controller ", "program ", "sysex "};
    for (std::size_t i = 2; i < 7; ++i)
      if (!f[i].empty()) seen += std::string(" ") + names[i] + f[i];
    out.push_back(seen);
  }
  return out;
}

TEST(SessionCapture, TsharkDecodesTheExchange) {
  const auto capture = std::filesystem::temp_directory_path() / ("divadi-capture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(capture);
  struct Cleanup {
    std::filesystem::path folder;
    ~Cleanup() { std::filesystem::remove_all(folder); }
  } cleanup{capture};
  const auto file = (capture / "lo.pcapng").string();
  const auto outcome = testing::run_in_network_namespace(
      [&]() -> std::string { return run_session(file, (capture / "port").string()); });
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  ASSERT_EQ(outcome.message, "");
  std::uint16_t port = 0;
  std::ifstream(capture / "port") >> port;
  EXPECT_EQ(decode(file, port), (std::vector<std::string>{
                                    "peer control IN", "from peer OK", "peer data IN", "from peer OK", "peer data CK 0",
                                    "from peer CK 1", "peer data CK 2", "peer data note 60", "peer data controller 7",
                                    "peer data program 5", "peer data sysex 0xf0,0xf0", "peer data sysex 0xf7,0xf0",
                                    "peer data sysex 0xf7,0xf7", "peer control BY", "peer data BY"}));
}

}  // namespace
}  // namespace output::rtpmidi
