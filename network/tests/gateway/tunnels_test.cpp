// Tunnels through the running proxy to an upstream of the test's own on
// loopback: many open at once, the stop while they are open, clients that
// close before any answer.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "network/gateway/proxy.hpp"
#include "network/gateway/service_loop.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/start.hpp"
#include "network/gateway/status.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/frame_io.hpp"
#include "platform/tests/waiting.hpp"

namespace network::gateway {
namespace {

using namespace std::chrono_literals;

// The web service host is the test's listener.
class LoopbackConnector final : public Connector {
 public:
  explicit LoopbackConnector(std::uint16_t port) : port_(port) {}
  core::Result<Socket> connect_uplink() override { return core::fail("De internetbrug werkt op Android"); }
  void release_uplink() override {}
  core::Result<Socket> connect_direct() override {
    Socket socket = network::test::connect_to_loopback(port_);
    if (!socket.valid()) return core::fail("Geen internet en geen brug");
    return socket;
  }

 private:
  std::uint16_t port_;
};

std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 256);
  return bytes;
}

std::string received(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  const auto got = ::recv(fd, bytes.data(), size, MSG_WAITALL);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

struct Tunnel {
  Socket client;    // the proxy's client, past the 200 reply
  Socket upstream;  // the connection the proxy dialled
};

class GatewayTunnels : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parts = system_parts();
    parts.connector = std::make_shared<LoopbackConnector>(port);
    auto created = Gateway::create(folder.path(), std::move(parts));
    ASSERT_TRUE(created) << created.error().message;
    state = *created;
  }
  void TearDown() override {
    if (state && !state->closing) stop_service(*state);
  }

  // Reads wait at most 10 s, so that a proxy that never answers fails the
  // test instead of hanging it.
  [[nodiscard]] Socket connect_proxy() const {
    Socket socket = network::test::connect_to_loopback(
        static_cast<std::uint16_t>(std::stoi(state->proxy_url.substr(state->proxy_url.rfind(':') + 1))));
    EXPECT_TRUE(wire::set_socket_timeouts(socket.get(), 10s));
    return socket;
  }
  [[nodiscard]] std::string connect_head() const {
    return "CONNECT divadi.nl:443 HTTP/1.1\r\nProxy-Authorization: " + proxy_credential(state->password) + "\r\n\r\n";
  }
  // The next connection the proxy dials, or an invalid socket after 10 s.
  [[nodiscard]] Socket dialled() const {
    pollfd waiting{listener.get(), POLLIN, 0};
    if (::poll(&waiting, 1, 10'000) != 1) return Socket();
    return Socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  }
  [[nodiscard]] Tunnel open() const {
    Tunnel tunnel{connect_proxy(), Socket()};
    EXPECT_TRUE(send_all(tunnel.client.get(), connect_head()));
    tunnel.upstream = dialled();
    EXPECT_EQ(received(tunnel.client.get(), connect_established.size()), connect_established);
    return tunnel;
  }
  [[nodiscard]] bool idle() const {
    return platform::test::eventually([&] { return state->live_connections == 0 && state->transferring == 0; });
  }

  network::test::ScratchFolder folder;
  std::pair<Socket, std::uint16_t> upstream_listener = network::test::listen_on_loopback();
  Socket& listener = upstream_listener.first;
  std::uint16_t port = upstream_listener.second;
  std::shared_ptr<GatewayState> state;
};

// Sixteen tunnels, the most the proxy serves, carry their own bytes both
// ways at once; a seventeenth connection meanwhile gets no answer.
TEST_F(GatewayTunnels, ManyAtOnce) {
  std::vector<Tunnel> tunnels;
  for (std::size_t i = 0; i < most_live_connections; ++i) tunnels.push_back(open());
  Socket over = connect_proxy();
  ASSERT_TRUE(send_all(over.get(), status_request(state->password)));
  EXPECT_FALSE(read_to_close(over.get(), 4096).value_or("").starts_with("HTTP/1.1")) << "over the limit";

  std::vector<std::future<bool>> carried;
  for (std::size_t i = 0; i < tunnels.size(); ++i) {
    carried.push_back(std::async(std::launch::async, [&tunnel = tunnels[i], i] {
      const std::string up = pattern(256 << 10, static_cast<unsigned>(2 * i));
      const std::string down = pattern(192 << 10, static_cast<unsigned>(2 * i + 1));
      std::thread writers[] = {std::thread([&] { (void)send_all(tunnel.client.get(), up); }),
                               std::thread([&] { (void)send_all(tunnel.upstream.get(), down); })};
      const bool whole = received(tunnel.upstream.get(), up.size()) == up &&
                         received(tunnel.client.get(), down.size()) == down;
      for (auto& writer : writers) writer.join();
      return whole;
    }));
  }
  for (std::size_t i = 0; i < carried.size(); ++i) EXPECT_TRUE(carried[i].get()) << "tunnel " << i;
  for (auto& tunnel : tunnels) tunnel.client.close();
  for (auto& tunnel : tunnels) EXPECT_EQ(read_to_close(tunnel.upstream.get(), 1), "");
  EXPECT_TRUE(idle());
}

// With the most served, each further connection is closed at once, not kept
// waiting; once a tunnel ends, the next connection is served again.
TEST_F(GatewayTunnels, OverTheLimitEachIsClosedAtOnce) {
  std::vector<Tunnel> tunnels;
  for (std::size_t i = 0; i < most_live_connections; ++i) tunnels.push_back(open());
  for (int i = 0; i < 3; ++i) {
    Socket over = connect_proxy();
    EXPECT_EQ(read_to_close(over.get(), 4096), std::optional<std::string>("")) << "closed, not timed out: " << i;
  }
  tunnels.front().client.close();
  EXPECT_EQ(read_to_close(tunnels.front().upstream.get(), 1), "");
  ASSERT_TRUE(platform::test::eventually([&] { return state->live_connections == most_live_connections - 1; }));
  Socket next = connect_proxy();
  ASSERT_TRUE(send_all(next.get(), status_request(state->password)));
  EXPECT_TRUE(read_to_close(next.get(), 1 << 16).value_or("").starts_with("HTTP/1.1 200 OK\r\n"));
  tunnels.clear();
  EXPECT_TRUE(idle());
}

// The stop ends at once what is open: tunnels (both of their ends see the
// close), a head half sent, a client that sent nothing yet.
TEST_F(GatewayTunnels, StopEndsWhatIsOpen) {
  std::vector<Tunnel> tunnels;
  for (int i = 0; i < 3; ++i) tunnels.push_back(open());
  Socket half = connect_proxy();
  ASSERT_TRUE(send_all(half.get(), connect_head().substr(0, 20)));
  Socket silent = connect_proxy();
  ASSERT_TRUE(platform::test::eventually([&] { return state->live_connections == 5; }));

  stop_service(*state);
  EXPECT_EQ(state->live_connections, 0u);
  for (auto& tunnel : tunnels) {
    EXPECT_EQ(read_to_close(tunnel.client.get(), 1), "");
    EXPECT_EQ(read_to_close(tunnel.upstream.get(), 1), "");
  }
  EXPECT_EQ(read_to_close(half.get(), 1), "");
  EXPECT_EQ(read_to_close(silent.get(), 1), "");
}

// Clients that keep asking while the stop runs each get the status, the
// close or a reset, or are refused; none waits for an answer that never
// comes, and the stop returns with nothing counted.
TEST_F(GatewayTunnels, StopWhileConnectionsArrive) {
  std::atomic<bool> done{false};
  std::atomic<int> answered{0};
  const auto client = [&] {
    while (!done) {
      Socket asking = network::test::connect_to_loopback(
          static_cast<std::uint16_t>(std::stoi(state->proxy_url.substr(state->proxy_url.rfind(':') + 1))));
      if (!asking.valid()) continue;
      (void)wire::set_socket_timeouts(asking.get(), 10s);
      (void)send_all(asking.get(), status_request(state->password));
      const auto reply = read_to_close(asking.get(), 1 << 16);
      if (!reply && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (reply && reply->starts_with("HTTP/1.1 200 OK\r\n")) ++answered;
    }
    return true;
  };
  std::vector<std::future<bool>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(std::async(std::launch::async, client));
  ASSERT_TRUE(platform::test::eventually([&] { return answered >= 3; }));
  stop_service(*state);
  done = true;
  for (auto& each : clients) EXPECT_TRUE(each.get()) << "a client waited for an answer that never came";
  EXPECT_EQ(state->live_connections, 0u);
}

// A client gone before any answer costs nothing that stays: no reply, the
// dialled upstream closed, the counts back to zero, the next request served.
TEST_F(GatewayTunnels, ClientGoneBeforeAnyAnswer) {
  const struct {
    const char* name;
    std::size_t sent;  // bytes of the CONNECT head sent before the close
    bool dials;
  } cases[] = {{"nothing sent", 0, false}, {"half a head", 40, false}, {"the whole head", std::string::npos, true}};
  for (const auto& c : cases) {
    Socket client = connect_proxy();
    ASSERT_TRUE(send_all(client.get(), connect_head().substr(0, c.sent))) << c.name;
    client.close();
    if (c.dials) {
      Socket far = dialled();
      ASSERT_TRUE(far.valid()) << c.name;
      EXPECT_EQ(read_to_close(far.get(), 1).value_or(""), "") << c.name;
    }
    EXPECT_TRUE(idle()) << c.name;
    Socket next = connect_proxy();
    ASSERT_TRUE(send_all(next.get(), status_request(state->password)));
    EXPECT_TRUE(read_to_close(next.get(), 1 << 16).value_or("").starts_with("HTTP/1.1 200 OK\r\n")) << c.name;
  }
}

// An upstream gone before any answer ends its tunnel: the client, past its
// 200 reply, sees the close; nothing stays counted; the next request is
// served.
TEST_F(GatewayTunnels, UpstreamGoneBeforeAnyAnswer) {
  Tunnel tunnel = open();
  ASSERT_TRUE(tunnel.upstream.valid());
  tunnel.upstream.close();
  EXPECT_EQ(read_to_close(tunnel.client.get(), 1), "");
  EXPECT_TRUE(idle());
  Socket next = connect_proxy();
  ASSERT_TRUE(send_all(next.get(), status_request(state->password)));
  EXPECT_TRUE(read_to_close(next.get(), 1 << 16).value_or("").starts_with("HTTP/1.1 200 OK\r\n"));
}

}  // namespace
}  // namespace network::gateway
