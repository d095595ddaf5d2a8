// The gateway's plain pump between a proxy client and its upstream.

#include <gtest/gtest.h>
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
