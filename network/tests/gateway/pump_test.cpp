// The gateway's plain pump between a proxy client and its upstream.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
#include <thread>

#include "network/gateway/sockets.hpp"
#include "network/gateway/tunnel.hpp"

namespace network::gateway {
namespace {

using namespace std::chrono_literals;

std::pair<Socket, Socket> socket_pair() {
  int ends[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  return {Socket(ends[0]), Socket(ends[1])};
}

// Bytes cross both ways and are counted; the client's close ends both.
TEST(GatewayPump, CarriesAndCounts) {
  auto [client, client_far] = socket_pair();
  auto [upstream, service] = socket_pair();
  auto pump = std::async(std::launch::async, [&, c = std::move(client_far), u = std::move(upstream)]() mutable {
    return pump_plain(std::move(c), std::move(u), TunnelLimits{10s, 60s});
  });
  const std::string request(100'000, 'r');
  std::thread writer([&] { EXPECT_TRUE(send_all(client.get(), request)); });
  std::string got(request.size(), '\0');
  ASSERT_EQ(::recv(service.get(), got.data(), got.size(), MSG_WAITALL), static_cast<ssize_t>(got.size()));
  writer.join();
  ASSERT_TRUE(send_all(service.get(), "ok"));
  char reply[2];
  ASSERT_EQ(::recv(client.get(), reply, 2, MSG_WAITALL), 2);
  client.close();
  const auto counts = pump.get();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->up, request.size());
  EXPECT_EQ(counts->down, 2u);
  char byte = 0;
  EXPECT_EQ(::recv(service.get(), &byte, 1, 0), 0) << "the upstream was shut down too";
}

// A trickle lives past the idle limit; silence then ends the pump.
TEST(GatewayPump, IdleLimitEndsOnlySilence) {
  auto [client, client_far] = socket_pair();
  auto [upstream, service] = socket_pair();
  std::atomic<bool> stop{false};
  std::thread trickle([&, fd = client.get()] {
    while (!stop) {
      (void)send_all(fd, "t");
      std::this_thread::sleep_for(20ms);
    }
  });
  std::thread drain([fd = service.get()] {
    char buffer[64];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
  });
  auto pump = std::async(std::launch::async, [&, c = std::move(client_far), u = std::move(upstream)]() mutable {
    return pump_plain(std::move(c), std::move(u), TunnelLimits{1s, 60s});
  });
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(pump.wait_for(0s), std::future_status::timeout) << "a trickle keeps it open";
  stop = true;
  trickle.join();
  const auto counts = pump.get();
  drain.join();
  ASSERT_TRUE(counts);
  EXPECT_GT(counts->up, 0u);
}

// Bytes of every value, not text: the pump never reads what it carries.
std::string pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 256);
  return bytes;
}

// Whichever side ends its sending ends the tunnel, but only after what it
// sent before (more than one read and more than the sockets hold) reached
// the other side; both sides then see the end.
TEST(GatewayPump, EitherEndEndsAfterItsBytes) {
  for (const bool client_ends : {true, false}) {
    auto [client, client_far] = socket_pair();
    auto [upstream, service] = socket_pair();
    auto pump = std::async(std::launch::async, [&, c = std::move(client_far), u = std::move(upstream)]() mutable {
      return pump_plain(std::move(c), std::move(u), TunnelLimits{60s, 60s});
    });
    const int ender = client_ends ? client.get() : service.get();
    const int other = client_ends ? service.get() : client.get();
    const std::string last = pattern(3 << 20, client_ends ? 1 : 2);
    std::thread writer([&] {
      EXPECT_TRUE(send_all(ender, last));
      ::shutdown(ender, SHUT_WR);
    });
    EXPECT_EQ(read_to_close(other, 8 << 20), last) << client_ends;
    writer.join();
    EXPECT_EQ(read_to_close(ender, 1), "") << client_ends;
    const auto counts = pump.get();
    ASSERT_TRUE(counts);
    EXPECT_EQ(client_ends ? counts->up : counts->down, last.size());
    EXPECT_EQ(client_ends ? counts->down : counts->up, 0u);
  }
}

// A client that does not read holds the service's sending back instead of
// the pump taking all it sends into memory; once the client reads, every
// byte arrives in order.
TEST(GatewayPump, SlowReaderHoldsTheSenderBack) {
  auto [client, client_far] = socket_pair();
  auto [upstream, service] = socket_pair();
  auto pump = std::async(std::launch::async, [&, c = std::move(client_far), u = std::move(upstream)]() mutable {
    return pump_plain(std::move(c), std::move(u), TunnelLimits{60s, 60s});
  });
  const std::string body = pattern(64 << 20, 3);
  // The service sends until nothing more goes for a second: the pump has
  // stopped reading. Taking the whole body would be a pump without a bound.
  std::size_t sent = 0;
  pollfd out{service.get(), POLLOUT, 0};
  while (sent < body.size()) {
    const auto n = ::send(service.get(), body.data() + sent, body.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<std::size_t>(n);
    else if (::poll(&out, 1, 1000) == 0) break;
  }
  EXPECT_LT(sent, std::size_t{8} << 20) << "held in the pump";
  std::thread rest([&, fd = service.get()] {
    EXPECT_TRUE(send_all(fd, std::string_view(body).substr(sent)));
    ::shutdown(fd, SHUT_WR);
  });
  EXPECT_TRUE(read_to_close(client.get(), body.size()) == body);
  rest.join();
  const auto counts = pump.get();
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->down, body.size());
}

// Tunnels one after another on one thread carry only their own bytes: what
// an earlier one held unsent when its client left never reaches a later one.
TEST(GatewayPump, NextTunnelOnTheThreadStartsEmpty) {
  std::string later_got;
  std::thread carrier([&] {
    {
      auto [client, client_far] = socket_pair();
      auto [upstream, service] = socket_pair();
      std::thread stuffer([fd = service.get()] { (void)send_all(fd, pattern(8 << 20, 4)); });
      // The pump holds a read the client never takes, then the client goes.
      std::thread leaver([&, fd = client.get()] {
        char byte = 0;
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 1);
        ::shutdown(fd, SHUT_RDWR);
      });
      const auto counts = pump_plain(std::move(client_far), std::move(upstream), TunnelLimits{60s, 60s});
      EXPECT_TRUE(counts);
      leaver.join();
      stuffer.join();
    }
    auto [client, client_far] = socket_pair();
    auto [upstream, service] = socket_pair();
    ASSERT_TRUE(send_all(service.get(), "own"));
    ::shutdown(service.get(), SHUT_WR);
    EXPECT_TRUE(pump_plain(std::move(client_far), std::move(upstream), TunnelLimits{60s, 60s}));
    later_got = read_to_close(client.get(), 1 << 20).value_or("(failed)");
  });
  carrier.join();
  EXPECT_EQ(later_got, "own");
}

// A zero idle limit cannot start.
TEST(GatewayPump, ZeroLimitRefused) {
  auto [a, b] = socket_pair();
  auto [c, d] = socket_pair();
  const auto counts = pump_plain(std::move(b), std::move(d), TunnelLimits{0s, 60s});
  ASSERT_FALSE(counts);
  EXPECT_EQ(counts.error().message, "Tunnel gesloten");
}

}  // namespace
}  // namespace network::gateway
