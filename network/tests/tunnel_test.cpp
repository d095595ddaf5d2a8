#include "network/wire/tunnel.hpp"

#include <future>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/tests/loopback.hpp"
#include "network/tests/session_pair.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {
namespace {

using namespace std::chrono_literals;

// The two ends of a gateway: a session between them, and on each side a
// plain connection whose far end the test holds.
struct Gateway {
  WireSession near;    // the device's end of the session
  WireSession far;     // the bridge's end
  Socket near_plain;   // given to the near tunnel
  Socket near_client;  // the local client talking into it
  Socket far_plain;    // given to the far tunnel
  Socket far_service;  // the service on the far side
};

Gateway make_gateway() {
  auto [device, far] = test::open_pair(Key{0x33}, labels::gateway, Key{0x33}, labels::gateway);
  auto [near_plain, near_client] = test::tcp_pair();
  auto [far_plain, far_service] = test::tcp_pair();
  return {std::move(device).value(), std::move(far).value(), std::move(near_plain),
          std::move(near_client),    std::move(far_plain),   std::move(far_service)};
}

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1; }

void send_all(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string receive_exactly(int fd, std::size_t n) {
  std::string out(n, '\0');
  Bytes buffer(n);
  EXPECT_EQ(read_exact(fd, buffer, Clock::now() + 5s), Io::done);
  out.assign(buffer.begin(), buffer.end());
  return out;
}

// Bytes cross both ways; when the client closes, the whole tunnel ends and
// both calls return what they carried.
TEST(WireTunnel, CarriesBothWaysUntilOneSideCloses) {
  auto g = make_gateway();
  auto near =
      std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.near), std::move(g.near_plain), 10s); });
  auto far = std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.far), std::move(g.far_plain), 10s); });
  const std::string request(150'000, 'q');  // more than one read and frame
  std::thread client([&] { send_all(g.near_client.get(), request); });
  EXPECT_EQ(receive_exactly(g.far_service.get(), request.size()), request);
  client.join();
  send_all(g.far_service.get(), "antwoord");
  EXPECT_EQ(receive_exactly(g.near_client.get(), 8), "antwoord");
  g.near_client.close();
  auto near_counts = near.get();
  auto far_counts = far.get();
  ASSERT_TRUE(near_counts && far_counts);
  EXPECT_EQ(near_counts->upstream, request.size());
  EXPECT_EQ(near_counts->downstream, 8u);
  EXPECT_EQ(far_counts->upstream, 8u);
  EXPECT_EQ(far_counts->downstream, request.size());
  std::uint8_t byte = 0;
  EXPECT_EQ(::recv(g.far_service.get(), &byte, 1, 0), 0) << "the far service was taken down too";
}

// The tunnel's frames continue the session's counters: the first tunnel
// frame after two messages uses nonce 2, and one byte makes a 17-byte body.
TEST(WireTunnel, ContinuesTheSessionCounters) {
  auto g = make_gateway();
  ASSERT_TRUE(send_value(g.near, core::json::Value{{"open", 1}}));
  ASSERT_TRUE(send_value(g.near, core::json::Value{{"open", 2}}));
  ASSERT_TRUE(receive_value(g.far));
  ASSERT_TRUE(receive_value(g.far));
  auto near =
      std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.near), std::move(g.near_plain), 5s); });
  send_all(g.near_client.get(), "x");
  auto body = read_frame(g.far.socket(), Clock::now() + 2s, max_frame_body, messages::frame_too_large);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->size(), 17u);
  Bytes plaintext;
  ASSERT_TRUE(g.far.transport().open(*body, plaintext));
  EXPECT_EQ(plaintext, Bytes{'x'});
  EXPECT_EQ(g.far.transport().receiving().counter(), 3u);
  g.near_client.close();
  EXPECT_TRUE(near.get());
}

// A bridge answers and at once carries the first tunnel bytes: what the
// session read ahead with its last message are the tunnel's first frame,
// not lost at the hand-over.
TEST(WireTunnel, TakesOverWhatTheSessionReadAhead) {
  auto g = make_gateway();
  ASSERT_TRUE(send_value(g.far, core::json::Value{{"ready", true}}));
  const std::string first = "vooraf";
  Bytes body;
  ASSERT_TRUE(g.far.transport().seal({ByteView(reinterpret_cast<const std::uint8_t*>(first.data()), first.size())},
                                     body));
  ASSERT_TRUE(write_frame(g.far.socket(), body, Clock::now() + 2s));
  ASSERT_TRUE(receive_value(g.near));
  auto near =
      std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.near), std::move(g.near_plain), 10s); });
  EXPECT_EQ(receive_exactly(g.near_client.get(), first.size()), first);
  g.near_client.close();
  EXPECT_TRUE(near.get());
}

struct Ending {
  const char* name;
  std::function<void(WireSession& far)> act;  // what the other end of the channel does
};

// Each way the channel side can end the tunnel: the other end closes, sends a
// frame that does not authenticate, or one that carries nothing. The counts
// carried so far come back and the plain connection is taken down.
TEST(WireTunnel, ChannelSideEndings) {
  const Ending cases[] = {
      {"closed", [](WireSession& far) { far.take_socket().close(); }},
      {"forged", [](WireSession& far) { (void)write_frame(far.socket(), Bytes(40, 9), Clock::now() + 1s); }},
      {"empty plaintext",
       [](WireSession& far) {
         Bytes body;
         ASSERT_TRUE(far.transport().seal({}, body));
         ASSERT_TRUE(write_frame(far.socket(), body, Clock::now() + 1s));
       }},
  };
  for (const auto& c : cases) {
    auto g = make_gateway();
    auto near =
        std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.near), std::move(g.near_plain), 10s); });
    Bytes body;
    ASSERT_TRUE(g.far.transport().seal({Bytes{'h', 'i'}}, body));
    ASSERT_TRUE(write_frame(g.far.socket(), body, Clock::now() + 1s));
    EXPECT_EQ(receive_exactly(g.near_client.get(), 2), "hi") << c.name;
    c.act(g.far);
    auto counts = near.get();
    ASSERT_TRUE(counts) << c.name;
    EXPECT_EQ(counts->downstream, 2u) << c.name;
    std::uint8_t byte = 0;
    EXPECT_EQ(::recv(g.near_client.get(), &byte, 1, 0), 0) << c.name;
  }
}

// A client that sends "tik" every 20 ms into the near tunnel until told to
// stop, and a bridge that reads the frames away until its socket closes.
struct Trickle {
  explicit Trickle(Gateway& g)
      : client([&g, this] {
          while (!stop) {
            ::send(g.near_client.get(), "tik", 3, MSG_NOSIGNAL);
            std::this_thread::sleep_for(20ms);
          }
        }),
        drain([&g] {
          while (read_frame(g.far.socket(), Clock::now() + 30s, max_frame_body, messages::frame_too_large)) {
          }
        }) {}
  // Stops the client, then shuts the bridge's end so that the drain ends;
  // the socket itself stays until the drain is done with it.
  void end(Gateway& g) {
    stop = true;
    client.join();
    ::shutdown(g.far.socket(), SHUT_RDWR);
    drain.join();
  }
  std::atomic<bool> stop{false};
  std::thread client;
  std::thread drain;
};

// A tunnel that keeps carrying data is still taken down at its limit.
TEST(WireTunnel, LimitEndsABusyTunnel) {
  auto g = make_gateway();
  Trickle trickle(g);
  const auto start = Clock::now();
  auto counts = pump_tunnel(std::move(g.near), std::move(g.near_plain), 400ms);
  const auto took = Clock::now() - start;
  trickle.end(g);
  ASSERT_TRUE(counts);
  EXPECT_GT(counts->upstream, 0u);
  EXPECT_GE(took, 390ms);
  EXPECT_LT(took, 2s);
}

// With an idle limit beside the cap, a trickle keeps the tunnel open past
// the idle limit, and silence then ends it long before the cap.
TEST(WireTunnel, IdleLimitEndsOnlySilence) {
  auto g = make_gateway();
  Trickle trickle(g);
  const auto start = Clock::now();
  auto pump =
      std::async(std::launch::async, [&] { return pump_tunnel(std::move(g.near), std::move(g.near_plain), 1s, 60s); });
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(pump.wait_for(0s), std::future_status::timeout) << "a trickle keeps it open";
  trickle.stop = true;
  auto counts = pump.get();
  const auto took = Clock::now() - start;
  trickle.end(g);
  ASSERT_TRUE(counts);
  EXPECT_GT(counts->upstream, 0u);
  EXPECT_LT(took, 30s);
}

// A zero limit is refused and both sockets are closed; the smallest limit
// becomes 1 ms; the conversion rounds up and stops at 2^32 - 1.
TEST(WireTunnel, LimitConversionAndZeroLimit) {
  auto g = make_gateway();
  const int channel = g.near.socket();
  const int plain = g.near_plain.get();
  auto refused = pump_tunnel(std::move(g.near), std::move(g.near_plain), 0ns);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, messages::tunnel_unavailable);
  EXPECT_TRUE(is_closed(channel) && is_closed(plain));

  struct Case {
    std::chrono::nanoseconds limit;
    std::uint64_t ms;
  };
  const Case cases[] = {{1ns, 1},
                        {1ms, 1},
                        {1'000'001ns, 2},
                        {60s, 60'000},
                        {-5ns, 0},
                        {0ns, 0},
                        {std::chrono::hours(24 * 60), 4'294'967'295},
                        {std::chrono::nanoseconds::max(), 4'294'967'295}};
  for (const auto& c : cases) EXPECT_EQ(tunnel_timeout_ms(c.limit), c.ms) << c.limit.count();
}

// A second handle reaches the same connection; a bad handle is refused.
TEST(WireTunnel, SecondHandle) {
  auto [a, b] = test::tcp_pair();
  auto copy = tunnel_unavailable(a.get());
  ASSERT_TRUE(copy);
  send_all(copy->get(), "z");
  EXPECT_EQ(receive_exactly(b.get(), 1), "z");
  EXPECT_EQ(tunnel_unavailable(-1).error().message, messages::tunnel_unavailable);
}

}  // namespace
}  // namespace network::wire
