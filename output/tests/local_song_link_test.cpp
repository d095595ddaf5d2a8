#include "output/titles/local_song_link.hpp"

#include <gtest/gtest.h>

#include "output/routes/messages.hpp"
#include "output/tests/udp_peer.hpp"

namespace output::local_song {
namespace {

namespace msg = messages;
using core::json::Value;
using namespace std::chrono_literals;
using namespace std::string_literals;

const Value display = {{"color", "#ff0000"}, {"next_title", "Twee"}};

// The OSC string form: the text, a NUL, and NULs up to a multiple of 4.
std::string osc_string(const std::string& text) { return text + std::string(4 - text.size() % 4, '\0'); }

std::string title_only(const std::string& title) {
  return osc_string("/divadi/song") + osc_string(",s") + osc_string(title);
}
std::string with_display(const std::string& title) {
  return osc_string("/divadi/song") + osc_string(",ss") + osc_string(title) + osc_string(display.dump());
}

std::string ack(const std::string& title, const std::string& version = "5") {
  return R"({"protocol":"divadi-local-song-1","title":")" + title + R"(","display_protocol":)" + version + "}";
}

class TitleLink : public ::testing::Test {
 protected:
  Value step(const std::optional<std::string>& title, std::chrono::milliseconds at, bool enabled = true) {
    return update_link(link_, enabled, title, display, Clock::time_point{} + at);
  }
  void acknowledge(const std::string& bytes) { ASSERT_TRUE(mixer_.send(link_.socket->local_port(), bytes)); }
  static Value status(bool connected, std::string_view state, std::optional<std::string_view> error = std::nullopt) {
    return {{"connected", connected},
            {"enabled", true},
            {"error", error ? Value(std::string(*error)) : Value()},
            {"state", std::string(state)}};
  }

  testing::UdpPeer mixer_;
  LocalSongLink link_{mixer_.port()};
};

// The title goes out at once, then again only once a second has passed,
// and a new title at once.
TEST_F(TitleLink, RepeatsOnceASecond) {
  EXPECT_EQ(step("Een", 0ms), status(false, "waiting"));
  EXPECT_EQ(mixer_.next(), title_only("Een"));
  (void)step("Een", 999ms);
  EXPECT_EQ(mixer_.next(50), std::nullopt);
  (void)step("Een", 1000ms);
  EXPECT_EQ(mixer_.next(), title_only("Een"));
  (void)step("Twee", 1100ms);
  EXPECT_EQ(mixer_.next(), title_only("Twee"));
}

// The first valid acknowledgement makes the same step send the display
// text along; silence for 4 s drops it again.
TEST_F(TitleLink, AcknowledgementLinks) {
  (void)step("Een", 0ms);
  ASSERT_TRUE(mixer_.next());
  acknowledge(ack("Een"));
  EXPECT_EQ(step("Een", 100ms), status(true, "connected"));
  EXPECT_EQ(mixer_.next(), with_display("Een"));

  // A new title: still linked from the old acknowledgement, not connected.
  EXPECT_EQ(step("Twee", 200ms), status(false, "waiting"));
  EXPECT_EQ(mixer_.next(), with_display("Twee"));

  // No acknowledgement of "Twee": after 4 s the title goes out alone.
  EXPECT_EQ(step("Twee", 4100ms), status(false, "waiting"));
  EXPECT_EQ(mixer_.next(), title_only("Twee"));
}

// Datagrams that do not count are skipped without a word: another title,
// another protocol, not JSON, a datagram that could be cut off, another
// sender port.
TEST_F(TitleLink, IgnoredDatagrams) {
  (void)step("Een", 0ms);
  ASSERT_TRUE(mixer_.next());
  for (const std::string& bytes :
       {ack("Twee"), R"({"protocol":"divadi-local-song-2","title":"Een","display_protocol":5})"s, "niet json"s,
        R"(["Een"])"s, ack("Een") + std::string(16'385, ' ')})
    acknowledge(bytes);
  testing::UdpPeer stranger;
  ASSERT_TRUE(stranger.send(link_.socket->local_port(), ack("Een")));
  EXPECT_EQ(step("Een", 100ms), status(false, "waiting"));
  EXPECT_EQ(mixer_.next(50), std::nullopt);
  EXPECT_FALSE(link_.linked);
}

// Only the unsigned integer 5 is this program's display protocol; any other
// value is an error for that step, which sends nothing and unlinks, and
// the next step sends the title alone again.
TEST_F(TitleLink, OtherDisplayProtocol) {
  for (const std::string version : {"4", "5.0", "-5", "\"5\"", "null"}) {
    SCOPED_TRACE(version);
    LocalSongLink fresh(mixer_.port());
    std::swap(link_, fresh);
    (void)step("Een", 0ms);
    ASSERT_TRUE(mixer_.next());
    acknowledge(ack("Een"));
    (void)step("Een", 100ms);
    ASSERT_EQ(mixer_.next(), with_display("Een"));
    acknowledge(ack("Een", version));
    EXPECT_EQ(step("Een", 200ms), status(false, "error", msg::update_mixer));
    EXPECT_EQ(mixer_.next(50), std::nullopt);
    EXPECT_EQ(step("Een", 300ms), status(false, "waiting"));
    EXPECT_EQ(mixer_.next(), title_only("Een"));
  }
}

// A title is 1 to 80 characters (not bytes) without control characters;
// a refused title leaves the link as it was and sends nothing.
TEST_F(TitleLink, TitleRule) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "\xc3\xa9";  // é, two bytes
  const std::pair<std::string, bool> cases[] = {
      {eighty, true},       {eighty + "e", false}, {"", false},
      {"Een\tTwee", false}, {"Een\nTwee", false},  {"Een\xc2\x85", false},  // U+0085
  };
  for (const auto& [title, sent] : cases) {
    const Value result = step(title, 0ms);
    if (sent) {
      EXPECT_EQ(result["state"], "waiting");
      EXPECT_EQ(mixer_.next(), title_only(title));
    } else {
      EXPECT_EQ(result, status(false, "error", msg::title_too_long)) << title;
      EXPECT_EQ(mixer_.next(50), std::nullopt);
    }
  }
}

// Off closes the socket and forgets; without a title nothing goes out.
TEST_F(TitleLink, OffAndNoSong) {
  (void)step("Een", 0ms);
  ASSERT_TRUE(mixer_.next());
  EXPECT_EQ(step(std::nullopt, 100ms), (Value{{"connected", false}, {"enabled", true}, {"state", "no_song"}}));
  EXPECT_EQ(mixer_.next(50), std::nullopt);
  // The title that comes back goes out at once.
  (void)step("Een", 200ms);
  EXPECT_EQ(mixer_.next(), title_only("Een"));

  EXPECT_EQ(step("Een", 300ms, false), (Value{{"connected", false}, {"enabled", false}, {"state", "off"}}));
  EXPECT_FALSE(link_.socket.has_value());
  LocalSongLink no_port(0);
  EXPECT_EQ(update_link(no_port, true, "Een", display, Clock::time_point{}),
            (Value{{"connected", false}, {"enabled", true}, {"state", "test_disabled"}}));
  EXPECT_FALSE(no_port.socket.has_value());
}

}  // namespace
}  // namespace output::local_song
