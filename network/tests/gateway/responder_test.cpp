// The band bridge responder with a fake uplink to a loopback echo server:
// Debian's dissononce as the band device for the Open checks, our own
// channel for the tunnel's bytes and the meter.

#include "network/gateway/responder.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "network/gateway/sockets.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/tests/gateway/fake_state.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/connect.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/tunnel.hpp"
#include "test_paths/source_dir.hpp"

namespace network::gateway {
namespace {

// Echoes every connection's bytes and counts them.
class EchoServer {
 public:
  EchoServer() {
    auto [listener, port] = network::test::listen_on_loopback();
    // The listener is stored before the thread starts, because the accept loop reads it from the
    // member.
    listener_ = std::move(listener);
    port_ = port;
    thread_ = std::thread([this] {
      for (;;) {
        // This call blocks until a client comes or the destructor shuts the listener down; the
        // socket it then returns is invalid, and that ends the loop.
        Socket conn(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn.valid()) return;
        std::thread([this, c = std::move(conn)] {
          char buffer[4096];
          for (ssize_t n; (n = ::recv(c.get(), buffer, sizeof buffer, 0)) > 0;) {
            // Counting comes before the echo, so a client that has read its bytes back finds them
            // already in the count.
            counted += static_cast<std::uint64_t>(n);
            if (!send_all(c.get(), std::string_view(buffer, static_cast<std::size_t>(n)))) return;
          }
        }).detach();
      }
    });
  }
  // The shutdown wakes the blocked accept. Without it the join would wait for a connection that
  // never comes.
  ~EchoServer() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  std::atomic<std::uint64_t> counted{0};

 private:
  Socket listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Stands in for the phone's mobile road: the uplink dials the echo server on loopback, and the
// direct road always fails, so bytes that come back echoed can only have gone through
// connect_uplink.
class EchoUplink final : public Connector {
 public:
  explicit EchoUplink(std::uint16_t port) : port_(port) {}
  core::Result<Socket> connect_uplink() override {
    auto socket = wire::connect_ipv4({127, 0, 0, 1}, port_, std::chrono::seconds(2));
    // A failed connect and a failed switch to blocking mode give the same error, so the caller
    // never gets a half-prepared socket.
    if (!socket || !set_blocking(socket->get(), true)) return core::fail("De internetbrug werkt op Android");
    return std::move(*socket);
  }
  void release_uplink() override {}
  core::Result<Socket> connect_direct() override { return core::fail("Geen internet en geen brug"); }

 private:
  std::uint16_t port_;
};

const std::string device = "3f2b8c4e-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
const std::string good_open =
    "{\"version\":1,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":false}";

class BridgeResponder : public ::testing::Test {
 protected:
  // A fresh state has to be given the role and an uplink first: with the role off, serve_bridge
  // ends with "Brug staat uit", as the Refusals test shows.
  void SetUp() override {
    state->settings.enabled = true;
    state->connector = std::make_shared<EchoUplink>(echo.port());
  }
  // Serves one connection on the listener in the background.
  std::future<core::Result<void>> serve_one() {
    // The accept waits on another thread, so the test can go on to connect. The listener is
    // already open, so a client that connects before the accept just queues. The future carries
    // what serve_bridge returned.
    return std::async(std::launch::async, [this] {
      Socket accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
      return serve_bridge(*state, std::move(accepted));
    });
  }

  network::test::ScratchFolder folder;
  EchoServer echo;
  std::shared_ptr<test::FakeClocks> clocks = std::make_shared<test::FakeClocks>();
  std::shared_ptr<GatewayState> state = test::fake_state(clocks, folder.path());
  std::pair<Socket, std::uint16_t> listening = network::test::listen_on_loopback();
  // Refers into the pair above, so it must stay declared after it: members are initialised in
  // order of declaration. The same goes for the state, which needs the clocks and the folder.
  Socket& listener = listening.first;
};

// dissononce as the band device: the good Open gets the 14-byte ready answer;
// each wrong one, and another band key, is closed without an answer.
TEST_F(BridgeResponder, OpenChecksWithAnIndependentInitiator) {
  const std::string other_key(64, '7');
  const struct {
    std::string open;
    std::string key;
    std::string answer;
    // Null marks a row that must be served without error. The others expect the exact message: an
    // Open that reads well but has a wrong value names the allowed target, while an extra field or
    // a number for a boolean counts as unrecognised data.
    const char* reason;
  } cases[] = {
      {good_open, test::band_key, std::string(ready_answer), nullptr},
      {"[1,\"divadi.nl:443\",\"" + device + "\",true]", test::band_key, std::string(ready_answer), nullptr},
      {"{\"version\":2,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":false}", test::band_key, "",
       "Alleen divadi.nl:443 is toegestaan"},
      {"{\"version\":1,\"target\":\"divadi.nl:80\",\"device\":\"" + device + "\",\"mirl\":false}", test::band_key, "",
       "Alleen divadi.nl:443 is toegestaan"},
      {"{\"version\":1,\"target\":\"example.org:443\",\"device\":\"" + device + "\",\"mirl\":false}", test::band_key,
       "", "Alleen divadi.nl:443 is toegestaan"},
      {"{\"version\":1,\"target\":\"divadi.nl:443\",\"device\":\"nope\",\"mirl\":false}", test::band_key, "",
       "Alleen divadi.nl:443 is toegestaan"},
      {"{\"version\":1,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":false,\"x\":1}",
       test::band_key, "", "Netwerkgegevens niet herkend"},
      {"{\"version\":1,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":1}", test::band_key, "",
       "Netwerkgegevens niet herkend"},
      {good_open, other_key, "", "Bandcode klopt niet of verbinding beschadigd"},
  };
  for (const auto& c : cases) {
    const std::string file = folder.file("open.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the peer opens it. Going through a file also keeps the JSON's quotes out of the shell
    // command.
    std::ofstream(file) << c.open;
    auto served = serve_one();
    const std::string command = "/usr/bin/python3 " DIVADI_SOURCE_DIR "/network/tests/noise_peer.py initiate " +
                                std::to_string(listening.second) + " " + c.key + " '" +
                                std::string(wire::labels::gateway) + "' " + file + " 2>/dev/null";
    FILE* peer = ::popen(command.c_str(), "r");
    char line[256] = {};
    // Waits for a line or the end of the peer's output; a peer that exits without printing counts
    // as no answer.
    const bool answered = std::fgets(line, sizeof line, peer) != nullptr;
    ::pclose(peer);
    // fgets keeps the line's newline, so a non-empty expected answer gets one too.
    EXPECT_EQ(answered ? std::string(line) : std::string(), c.answer.empty() ? "" : c.answer + "\n") << c.open;
    const auto result = served.get();
    if (c.reason == nullptr) {
      EXPECT_TRUE(result) << result.error().message;
    } else {
      ASSERT_FALSE(result) << c.open;
      EXPECT_EQ(result.error().message, c.reason) << c.open;
    }
  }
  // Served and refused rows alike must leave no tunnel counted as active.
  EXPECT_EQ(state->active, 0u);
}

// Our band device's bytes go through the tunnel to the uplink and back; the
// meter counts what the echo server counted, for the asking device.
TEST_F(BridgeResponder, CarriesAndMeters) {
  auto served = serve_one();
  auto session =
      wire::open_session(network::test::connect_to_loopback(listening.second),
                         parse_band_identity("{\"key\":\"" + test::band_key + "\"}")->key, true, wire::labels::gateway);
  ASSERT_TRUE(session) << session.error().message;
  ASSERT_TRUE(wire::send_text(*session, good_open));
  const auto answer = wire::receive_text(*session);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, ready_answer);
  // The pair plays the local application: the test keeps one end, and the pump carries the other
  // end's bytes through the encrypted session.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  Socket ours(pair[0]);
  auto pump = std::async(std::launch::async, [&session, plain = Socket(pair[1])]() mutable {
    return wire::pump_tunnel(std::move(*session), std::move(plain), std::chrono::seconds(20));
  });
  // Far more than one read: with its 4096-byte buffer the echo server needs at least 25 reads for
  // 100,000 bytes.
  const std::string bytes(100'000, 'q');
  ASSERT_TRUE(send_all(ours.get(), bytes));
  std::string echoed;
  char buffer[8192];
  // A stream keeps no message borders, so the echo is gathered until its length matches, whatever
  // sizes the reads give.
  while (echoed.size() < bytes.size()) {
    const auto n = ::recv(ours.get(), buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0);
    echoed.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(echoed, bytes);
  ::shutdown(ours.get(), SHUT_RDWR);
  ours.close();
  ASSERT_TRUE(pump.get());
  // The meter is looked at only after serve_bridge has returned, so its thread no longer changes
  // it.
  ASSERT_TRUE(served.get());
  EXPECT_EQ(state->meter.requests, 1u);
  // The echo server sees only what left through the uplink, so equal numbers also show that the
  // Open and the ready answer are not metered.
  EXPECT_EQ(state->meter.up, echo.counted.load());
  EXPECT_EQ(state->meter.down, echo.counted.load());
  EXPECT_EQ(state->meter.log.back()["device"], device);
  EXPECT_EQ(state->active, 0u);
}

// A fifth tunnel is refused while four are admitted; the role off or sleep
// refuses before the handshake.
TEST_F(BridgeResponder, Refusals) {
  // Set by hand instead of opening four real tunnels. The handshake and the Open still succeed
  // below; the refusal shows as a close where the answer should come.
  state->active = 4;
  auto served = serve_one();
  auto session =
      wire::open_session(network::test::connect_to_loopback(listening.second),
                         parse_band_identity("{\"key\":\"" + test::band_key + "\"}")->key, true, wire::labels::gateway);
  ASSERT_TRUE(session);
  ASSERT_TRUE(wire::send_text(*session, good_open));
  EXPECT_FALSE(wire::receive_text(*session));
  EXPECT_EQ(served.get().error().message, "Brug is bezet");
  state->active = 0;

  state->sleeping = true;
  served = serve_one();
  // This client connects but sends nothing, so the result below can only arrive if the responder
  // refuses without waiting for a handshake.
  Socket refused = network::test::connect_to_loopback(listening.second);
  EXPECT_EQ(served.get().error().message, "Brug staat uit");
  // Sleep is lifted before the role goes off, so each condition is shown to refuse by itself.
  state->sleeping = false;
  state->settings.enabled = false;
  served = serve_one();
  refused = network::test::connect_to_loopback(listening.second);
  EXPECT_EQ(served.get().error().message, "Brug staat uit");
}

// Our Open, as a band device sends it: compact, declared order, the device
// id hyphenated lower case whatever form the settings hold.
TEST(GatewayOpen, Text) {
  // The id goes in with braces and capitals and must come out bare and in lower case, equal to the
  // constant the other tests use.
  EXPECT_EQ(open_text(Open{1, "divadi.nl:443", "{3F2B8C4E-1A2B-4C3D-8E9F-0A1B2C3D4E5F}", true}),
            "{\"version\":1,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":true}");
  EXPECT_TRUE(parse_open(good_open));
  // 256 is one more than a byte can hold; parsing must fail here, not wrap round to 0.
  EXPECT_FALSE(
      parse_open("{\"version\":256,\"target\":\"divadi.nl:443\",\"device\":\"" + device + "\",\"mirl\":true}"));
}

}  // namespace
}  // namespace network::gateway
