// The codec's bytes as independent peers read them: python3-mido for MIDI
// messages, oscdump (liblo) for OSC datagrams sent to it on loopback.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "output/codec/midi_codec.hpp"
#include "output/codec/osc_codec.hpp"
#include "output/tests/oscdump.hpp"
#include "platform/tests/child_process.hpp"

namespace output::codec {
namespace {

using namespace std::chrono_literals;

// The separator goes before every byte but the first: 90 3C with a space gives "90 3C", with an
// empty separator "903C". Capitals match what mido's `hex()` prints.
std::string hex(std::span<const std::uint8_t> bytes, const char* separator) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const auto b : bytes) {
    if (!out.empty()) out += separator;
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// mido (whose parser knows no running status) reads the messages that
// running status and interleaved real-time bytes were cut into as exactly
// those messages.
TEST(CodecPeers, MidoReadsEachMessage) {
  // The first input must become two messages, "90 3C 64|90 3C 00", as the second note borrows the
  // status byte. In the fourth, C0 and D1 messages have one data byte, so it gives four messages.
  // The last mixes system messages with two, one and no data bytes.
  const std::vector<Bytes> inputs = {
      {0x90, 0x3C, 0x64, 0x3C, 0x00},
      {0x90, 0x3C, 0xF8, 0x64},
      {0x90, 0x3C, 0x64, 0xF8, 0x3C, 0x00},
      {0xC0, 0x05, 0x06, 0xD1, 0x20, 0x21},
      {0xB0, 0x07, 0x64, 0x0A, 0x40, 0xE2, 0x00, 0x40, 0x7F, 0x7F},
      {0xF0, 0x7D, 0x01, 0xF7, 0xFE, 0xA0, 0x3C, 0x10, 0x3D, 0x11},
      {0xF1, 0x12, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6, 0xFA, 0xFC},
  };
  // One Python program handles all inputs and prints one line for each, so the interpreter starts
  // once. The flush makes a line readable while the program still runs.
  std::string program = "import mido\n";
  std::vector<std::string> expected;
  for (const auto& input : inputs) {
    const auto messages = encode_midi(input);
    ASSERT_TRUE(messages.ok());
    Bytes joined;
    std::string line;
    // The same messages go two ways: joined without marks, so that mido has to find the borders
    // itself, and as the line with "|" at the borders that it should print.
    for (const auto& m : *messages) {
      joined.insert(joined.end(), m.begin(), m.end());
      line += (line.empty() ? "" : "|") + hex(m, " ");
    }
    expected.push_back(line);
    program += "p = mido.Parser(); p.feed(bytes.fromhex('" + hex(joined, "") +
               "')); print('|'.join(m.hex() for m in p), flush=True)\n";
  }
  platform::testing::ChildProcess python({"/usr/bin/python3", "-c", program});
  ASSERT_TRUE(python.started());
  // Lines come in input order. The first wait also covers Python's start and the import of mido.
  for (const auto& line : expected) {
    const auto read = python.read_line(10s);
    ASSERT_TRUE(read) << "python3-mido gave no answer";
    EXPECT_EQ(*read, line);
  }
}

// A UDP socket with one fixed target on this machine, closed with the object.
class Loopback {
 public:
  explicit Loopback(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to_.sin_port = htons(port);
  }
  ~Loopback() { ::close(fd_); }
  // The result is ignored: a datagram that did not go out shows up as a missing line in the test.
  void send(const std::string& datagram) {
    (void)::sendto(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to_),
                   sizeof to_);
  }

 private:
  int fd_;
  sockaddr_in to_{};
};

// oscdump's line without its time tag and trailing space.
std::string message_part(const std::string& line) {
  // "00000000.00000001 /go " becomes "/go". A line without a space stays whole, because npos + 1
  // is 0.
  auto rest = line.substr(line.find(' ') + 1);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  return rest;
}

// liblo reads every datagram the codec makes, with its types and values.
TEST(CodecPeers, OscdumpReadsDatagrams) {
  using core::presets::Osc;
  using core::presets::OscValue;
  const auto started = testing::start_oscdump();
  ASSERT_TRUE(started) << "oscdump did not bind a port";
  auto& oscdump = *started->program;
  Loopback link(started->port);
  // oscdump holds its port already: a datagram sent now waits for it.
  link.send(*encode_osc(Osc{"", "/ready", {}, {}}));
  // Takes the line of the "/ready" message away, so that the next line read belongs to the first
  // case.
  ASSERT_TRUE(oscdump.read_line(5s)) << "oscdump did not start";

  // OSC ends a text with a zero byte and fills it to a multiple of four: "abc" takes 4 bytes,
  // "four" takes 8 and an empty text 4. The last case has 15 arguments, so its type text with the
  // comma is 16 characters and takes 20 bytes. The fractions are exact in binary and print without
  // rounding.
  const struct {
    Osc osc;
    std::string printed;
  } cases[] = {
      {{"m", "/mix/1", OscValue{7}, {}}, "/mix/1 i 7"},
      {{"m", "/fx/on", OscValue{-1}, {}}, "/fx/on i -1"},
      {{"m", "/a", OscValue{0.5f}, {OscValue{std::string("ab")}}}, "/a fs 0.500000 \"ab\""},
      {{"m", "/abc", OscValue{std::string("abc")}, {}}, "/abc s \"abc\""},
      {{"m", "/go", {}, {}}, "/go"},
      {{"m", "/four", OscValue{std::string("four")}, {OscValue{std::string("")}}}, "/four ss \"four\" \"\""},
      {{"local", "/divadi/song", OscValue{std::string("Één titel")}, {OscValue{std::string("{\"a\":1}")}}},
       "/divadi/song ss \"Één titel\" \"{\"a\":1}\""},
      {{"m", "/n", OscValue{1}, std::vector<OscValue>(14, OscValue{-2.25f})},
       "/n iffffffffffffff 1 -2.250000 -2.250000 -2.250000 -2.250000 -2.250000 -2.250000 -2.250000 -2.250000 "
       "-2.250000 -2.250000 -2.250000 -2.250000 -2.250000 -2.250000"},
  };
  // Each line is read before the next datagram goes out, so a lost or misread one fails at its own
  // case.
  for (const auto& c : cases) {
    link.send(*encode_osc(c.osc));
    const auto line = oscdump.read_line(5s);
    ASSERT_TRUE(line) << "oscdump printed nothing for " << c.printed;
    EXPECT_EQ(message_part(*line), c.printed);
  }
}

}  // namespace
}  // namespace output::codec
