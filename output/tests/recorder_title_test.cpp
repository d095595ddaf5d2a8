#include "output/titles/recorder_title.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "core/json/reader.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "output/tests/oscdump.hpp"
#include "output/tests/udp_peer.hpp"

namespace output::recorder_song {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

Clock::time_point at(std::chrono::milliseconds ms) { return Clock::time_point{} + ms; }

// The bytes the recorder app reads: the address, its type tags and one
// string, each closed by NUL and padded to a multiple of 4.
TEST(RecorderTitle, DatagramBytes) {
  const std::string expected(
      "\x2F\x64\x69\x76\x61\x64\x69\x2F\x72\x65\x63\x6F\x72\x64\x65\x72\x00\x00\x00\x00"
      "\x2C\x73\x00\x00\x61\x62\x63\x00",
      28);
  EXPECT_EQ(title_datagram("abc").value(), expected);
  EXPECT_FALSE(title_datagram(std::string(4097, 'x')).ok());
}

// A title record goes out at once, again after a second, and at once when
// it changes; without a record the sender closes and forgets, so that the
// next record goes out at once.
TEST(RecorderTitle, Repetition) {
  testing::UdpPeer recorder;
  RecorderTitleSender sender(recorder.port());
  const Value one = {{"title", "Een"}, {"event", 1}};
  const Value two = {{"title", "Een"}, {"event", 2}};
  const auto received = [&] { return recorder.next(50).has_value(); };
  send_title(sender, one, at(0ms));
  EXPECT_TRUE(received());
  send_title(sender, one, at(900ms));
  EXPECT_FALSE(received());
  send_title(sender, one, at(1000ms));
  EXPECT_TRUE(received());
  send_title(sender, two, at(1100ms));
  EXPECT_TRUE(received());
  send_title(sender, std::nullopt, at(1200ms));
  EXPECT_FALSE(sender.socket.has_value());
  send_title(sender, two, at(1300ms));
  EXPECT_TRUE(received());

  RecorderTitleSender off(0);
  send_title(off, one, at(0ms));
  EXPECT_FALSE(off.socket.has_value());
}

// Each announcement of the sample-source choice carries a new id; repeats
// follow the choice alone, and replies waiting on the socket do not stop it.
TEST(RecorderTitle, SourceAnnouncement) {
  testing::UdpPeer recorder;
  RecorderTitleSender sender(recorder.port());
  core::testing::FakeInputs inputs;
  const Value choice = {{"route", "usb"}, {"name", "Anna"}, {"revision", 3}};
  std::vector<Value> seen;
  const auto take = [&] {
    auto bytes = recorder.next(100);
    if (bytes) seen.push_back(core::json::read(*bytes, 2048).value());
    return bytes.has_value();
  };
  send_source(sender, choice, at(0ms), inputs);
  ASSERT_TRUE(take());
  EXPECT_EQ(seen[0]["action"], "source");
  EXPECT_EQ(seen[0]["protocol"], "divadi-usb-sample-1");
  EXPECT_EQ(seen[0]["source"], choice);
  ASSERT_TRUE(recorder.send(sender.socket->local_port(), R"({"ok":true})"));
  send_source(sender, choice, at(500ms), inputs);
  EXPECT_FALSE(take());
  send_source(sender, choice, at(1000ms), inputs);
  ASSERT_TRUE(take());
  EXPECT_NE(seen[0]["id"], seen[1]["id"]);
  EXPECT_EQ(seen[1]["id"].get<std::string>().size(), 36u);

  // Too long to announce: nothing goes out, and nothing is remembered.
  const Value long_choice = {{"name", std::string(1000, 'x')}};
  send_source(sender, long_choice, at(1100ms), inputs);
  EXPECT_FALSE(take());
  send_source(sender, std::nullopt, at(1200ms), inputs);
  EXPECT_FALSE(sender.socket.has_value());
}

// Debian's OSC dump tool reads the title datagram as one string message.
TEST(RecorderTitle, SeenByOscdump) {
  const auto oscdump = testing::start_oscdump();
  ASSERT_TRUE(oscdump) << "oscdump did not bind a port";
  RecorderTitleSender sender(oscdump->port);
  const Value record = {{"protocol", "divadi-recorder-1"}, {"title", "Een"}};
  send_title(sender, record, at(0ms));
  const auto line = oscdump->program->read_line(5s).value_or("");
  EXPECT_NE(line.find(R"(/divadi/recorder s "{"protocol":"divadi-recorder-1","title":"Een"}")"), std::string::npos)
      << line;
}

}  // namespace
}  // namespace output::recorder_song
