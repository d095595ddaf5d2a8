#include "platform/threads/accepting_threads.hpp"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <vector>

#include "platform/tests/waiting.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A non-blocking listener on 127.0.0.1, as the gateway's is, and its address.
std::pair<Socket, sockaddr_in> listen_on_loopback() {
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(listener.get(), 16), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return {std::move(listener), address};
}

// Invalid when the connection is refused.
Socket connect_to(const sockaddr_in& address) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Socket();
  return socket;
}

// The byte the server sent first, or -1 at the close; waits at most 10 s.
int first_byte(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 10'000) != 1) return -2;
  unsigned char byte = 0;
  return ::recv(fd, &byte, 1, 0) == 1 ? byte : -1;
}

// Every connection is greeted with one byte and held until its client
// closes; the most served at once is noted.
struct Greeter {
  std::atomic<int> serving{0};
  std::atomic<int> most_at_once{0};
  std::atomic<int> served{0};
  void operator()(Socket socket) {
    const int now = ++serving;
    int seen = most_at_once;
    while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) {
    }
    const char greeting = 'g';
    (void)::send(socket.get(), &greeting, 1, MSG_NOSIGNAL);
    char rest = 0;
    while (::recv(socket.get(), &rest, 1, 0) > 0) {
    }
    --serving;
    ++served;
  }
};

// Connections one after another are served by threads kept from earlier
// ones, not by a thread each.
TEST(AcceptingThreads, KeepsItsThreadsForLaterConnections) {
  auto [listener, address] = listen_on_loopback();
  Greeter greeter;
  AcceptingThreads threads("divadi-test", std::move(listener), 4, [&](Socket s) { greeter(std::move(s)); });
  ASSERT_TRUE(threads.start());
  constexpr int connections = 8;
  for (int i = 0; i < connections; ++i) {
    Socket client = connect_to(address);
    ASSERT_EQ(first_byte(client.get()), 'g') << i;
    client.close();
    ASSERT_TRUE(test::eventually([&] { return greeter.served == i + 1; })) << i;
  }
  EXPECT_LT(threads.threads(), static_cast<std::size_t>(connections));
  threads.stop(10s);
}

// Connections held at once are served side by side up to the most; one more
// waits until one of them ends, and is then served by a thread it frees.
TEST(AcceptingThreads, SideBySideUpToTheMost) {
  auto [listener, address] = listen_on_loopback();
  Greeter greeter;
  constexpr std::size_t most = 3;
  AcceptingThreads threads("divadi-test", std::move(listener), most, [&](Socket s) { greeter(std::move(s)); });
  ASSERT_TRUE(threads.start());
  std::vector<Socket> held;
  for (std::size_t i = 0; i < most; ++i) {
    held.push_back(connect_to(address));
    ASSERT_EQ(first_byte(held.back().get()), 'g') << i;
  }
  Socket waiting = connect_to(address);
  ASSERT_TRUE(waiting.valid()) << "queued by the listener";
  held.front().close();
  EXPECT_EQ(first_byte(waiting.get()), 'g');
  EXPECT_EQ(greeter.most_at_once, static_cast<int>(most));
  EXPECT_EQ(threads.threads(), most);
  held.clear();
  waiting.close();
  threads.stop(10s);
}

// The stop ends every thread waiting for a connection at once and takes no
// connection after it; a connection served then ends on its own (here its
// client closes), and the set is not started again.
TEST(AcceptingThreads, StopEndsTheWaitsAndTakesNoMore) {
  auto [listener, address] = listen_on_loopback();
  Greeter greeter;
  AcceptingThreads threads("divadi-test", std::move(listener), 4, [&](Socket s) { greeter(std::move(s)); });
  ASSERT_TRUE(threads.start());
  std::vector<Socket> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(connect_to(address));
    ASSERT_EQ(first_byte(held.back().get()), 'g') << i;
  }
  held.pop_back();
  held.pop_back();
  ASSERT_TRUE(test::eventually([&] { return greeter.served == 2; }));

  auto stopped = std::async(std::launch::async, [&] { threads.stop(10s); });
  held.clear();
  stopped.get();
  EXPECT_EQ(greeter.served, 3);
  Socket late = connect_to(address);
  EXPECT_TRUE(!late.valid() || first_byte(late.get()) == -1) << "nothing takes a connection after the stop";
  EXPECT_FALSE(threads.start());
  EXPECT_EQ(greeter.served, 3);
}

// Clients that keep connecting while the stop runs are each either served,
// closed or refused, never left queued unanswered, and the stop still
// returns. Several at once, so that some complete their handshake while the
// stop runs. Each sends its request at once, as a real client does: one
// whose handshake ends just as the listener closes is dropped by the system
// without a reset, which only its first segment brings.
TEST(AcceptingThreads, StopWhileConnectionsArrive) {
  auto [listener, address] = listen_on_loopback();
  Greeter greeter;
  AcceptingThreads threads("divadi-test", std::move(listener), 4, [&](Socket s) { greeter(std::move(s)); });
  ASSERT_TRUE(threads.start());
  std::atomic<bool> done{false};
  const auto client = [&, address = address] {
    int answered = 0;
    while (!done) {
      Socket connection = connect_to(address);
      if (!connection.valid()) continue;
      const char request = 'r';
      (void)::send(connection.get(), &request, 1, MSG_NOSIGNAL);
      const int first = first_byte(connection.get());
      if (first != 'g' && first != -1) return -1;
      ++answered;
    }
    return answered;
  };
  std::vector<std::future<int>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(std::async(std::launch::async, client));
  ASSERT_TRUE(test::eventually([&] { return greeter.served >= 3; }));
  threads.stop(10s);
  done = true;
  int answered = 0;
  for (auto& each : clients) {
    const int got = each.get();
    EXPECT_GE(got, 0) << "a client waited for an answer that never came";
    answered += std::max(got, 0);
  }
  EXPECT_GE(answered, 3);
}

}  // namespace
}  // namespace platform
