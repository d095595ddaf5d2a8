#include "peer/discovery/service_thread.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "network/wire/connect.hpp"
#include "peer/discovery/messages.hpp"
#include "peer/tests/live_seam.hpp"
#include "platform/tests/udp_ports.hpp"
#include "platform/tests/waiting.hpp"

namespace peer {
namespace {

using namespace std::chrono_literals;
using core::testing::song;
using test::Device;

constexpr std::array<std::uint8_t, 4> loopback{127, 0, 0, 1};

using platform::test::eventually;

template <class T>
std::shared_ptr<T> borrowed(T& value) {
  return std::shared_ptr<T>(&value, [](T*) {});
}

// A device whose service thread runs on loopback: its listener on a port of
// its own, its beacons sent to the other device's discovery port. A device
// that no other device beacons to binds discovery port 0 (one of the
// system's choice); one whose beacons nobody hears sends them to port 0,
// where a send fails.
struct Running {
  Device device;
  ServiceParts parts;
  std::thread thread;

  Running(std::string id, std::uint16_t own_udp, std::uint16_t other_udp, std::uint16_t listen_port = 0)
      : device(std::move(id)) {
    parts.library = borrowed<core::view::SharedLibrary>(device.library);
    auto& fixture = device.peer;
    fixture.shared = std::make_unique<PeerShared>(fixture.path(), fixture.library, fixture.inputs, test::band_member(),
                                                  Seed{loopback, listen_port},
                                                  DiscoverySettings{{loopback, own_udp}, {loopback, other_udp}});
  }
  void start() { thread = std::thread(discovery_thread, borrowed(*device.peer.shared), parts); }
  // Once the thread tried its discovery port: whether it holds it, or could
  // not bind it (another program took it first).
  bool holds_discovery_port() {
    bool held = false;
    (void)eventually([&] {
      held = platform::test::holds_udp_port(::getpid(), device.peer.shared->discovery->bind.port);
      return held || device.peer.shared->band.lock()->error == messages::discovery_unavailable;
    });
    return held;
  }
  std::chrono::nanoseconds thread_cpu_time() {
    clockid_t clock;
    timespec used{};
    if (::pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || ::clock_gettime(clock, &used) != 0) return {};
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
  }
  void stop() {
    device.peer.shared->stop.store(true);
    thread.join();
    // The thread joins its sessions with a bounded wait; one that outlived
    // it still holds the device until it ends.
    (void)eventually([&] { return parts.running_sessions->load() == 0; }, 4s);
  }
  std::string digest() {
    std::lock_guard held(device.library.mutex);
    return device.library.digest();
  }
  void edit(int song_number, std::string title) {
    {
      std::lock_guard held(device.library.mutex);
      device.library.items.put(song(song_number, std::move(title)));
    }
    device.peer.shared->changed.exchange(true);
  }
};

// Two devices, each beaconing to the other's discovery port, set up by
// `prepare` and started; started again on new ports while either could not
// bind its own.
struct Pair {
  std::unique_ptr<Running> a, b;
};
std::optional<Pair> started_pair(const std::function<void(Running& a, Running& b)>& prepare) {
  return platform::test::on_free_udp_ports(2, [&](const std::vector<std::uint16_t>& udp) -> std::optional<Pair> {
    Pair pair{std::make_unique<Running>("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", udp[0], udp[1]),
              std::make_unique<Running>("1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00", udp[1], udp[0])};
    prepare(*pair.a, *pair.b);
    pair.a->start();
    pair.b->start();
    const bool a_bound = pair.a->holds_discovery_port(), b_bound = pair.b->holds_discovery_port();
    if (a_bound && b_bound) return pair;
    pair.a->stop();
    pair.b->stop();
    return std::nullopt;
  });
}

// Two devices that know nothing of each other find each other by beacons,
// bring their libraries level, and an edit on either reaches the other.
TEST(ServiceThread, DevicesFindEachOtherAndSync) {
  auto pair = started_pair([](Running& a, Running& b) {
    a.edit(1, "Een");
    b.edit(2, "Twee");
  });
  ASSERT_TRUE(pair) << "the devices did not bind their discovery ports";
  Running &a = *pair->a, &b = *pair->b;
  EXPECT_TRUE(eventually([&] { return a.digest() == b.digest(); }));
  EXPECT_TRUE(a.device.peer.shared->band.lock()->listening.has_value());

  b.edit(3, "Drie");
  EXPECT_TRUE(eventually([&] { return a.digest() == b.digest(); }));
  {
    std::lock_guard held(a.device.library.mutex);
    EXPECT_TRUE(a.device.library.items.document.store.revisions().count("song:" + core::testing::song_id(3)));
  }
  a.stop();
  b.stop();
  EXPECT_EQ(a.parts.running_sessions->load(), 0u);
  EXPECT_EQ(b.parts.running_sessions->load(), 0u);
}

// A device of another band hears the beacons but never takes anything.
TEST(ServiceThread, AnotherBandStaysApart) {
  std::string before;
  auto pair = started_pair([&](Running& a, Running& b) {
    b.device.peer.shared->band.lock()->settings.key = std::string(64, '7');
    a.edit(1, "Een");
    before = b.digest();
  });
  ASSERT_TRUE(pair) << "the devices did not bind their discovery ports";
  Running &a = *pair->a, &b = *pair->b;
  std::this_thread::sleep_for(3500ms);
  EXPECT_EQ(b.digest(), before);
  a.stop();
  b.stop();
}

// A listener address already taken: the thread says so and keeps trying;
// switched off, it binds nothing.
TEST(ServiceThread, PortTakenAndSwitchedOff) {
  auto taken = bind_listener(Seed{loopback, 0});
  ASSERT_TRUE(taken);
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 0, 0, taken->port);
  a.start();
  EXPECT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->error == messages::port_busy; }, 3s));
  EXPECT_FALSE(a.device.peer.shared->band.lock()->listening);
  taken.reset();
  EXPECT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->listening.has_value(); }, 3s));
  EXPECT_EQ(a.device.peer.shared->band.lock()->error, "");
  a.stop();

  Running off("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 0, 0);
  off.device.peer.shared->band.lock()->settings.enabled = false;
  off.start();
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(off.device.peer.shared->band.lock()->listening);
  off.stop();
}

// With four sessions running, a new connection is closed at once; with a
// place free, it gets a session, which waits for the handshake.
TEST(ServiceThread, FourSessionsAtMost) {
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 0, 0);
  a.parts.running_sessions->store(4);
  a.start();
  ASSERT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->listening.has_value(); }, 3s));
  const std::uint16_t port = *a.device.peer.shared->band.lock()->listening;
  auto closed_within = [&](std::chrono::milliseconds limit) {
    network::wire::Socket client = network::wire::connect_ipv4(loopback, port, 1s).value_or(network::wire::Socket());
    if (!client.valid()) return false;
    pollfd waiting{client.get(), POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit.count())) != 1) return false;
    char byte;
    return ::recv(client.get(), &byte, 1, 0) == 0;
  };
  EXPECT_TRUE(closed_within(1s));
  a.parts.running_sessions->store(0);
  EXPECT_FALSE(closed_within(500ms));
  a.stop();
}

// The beacons a device sends to `port` (one of the system's choice), as
// they arrive.
struct BeaconEar {
  network::wire::Socket socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  std::uint16_t port = 0;
  std::vector<std::chrono::steady_clock::time_point> heard;

  BeaconEar() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
  }
  void listen() {
    char buffer[1024];
    while (::recv(socket.get(), buffer, sizeof buffer, 0) > 0) heard.push_back(std::chrono::steady_clock::now());
  }
};

// Connections and raised changes wake the pass early, but a flood of them
// keeps the pass within its limits: with four sessions running every
// connection is still closed at once, beacons stay 1.5 s apart, and once the
// flood is over the thread sleeps between its passes again.
TEST(ServiceThread, WokenPassesKeepTheirLimits) {
  BeaconEar ear;
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 0, ear.port);
  a.parts.running_sessions->store(4);
  a.start();
  ASSERT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->listening.has_value(); }, 3s));
  const std::uint16_t port = *a.device.peer.shared->band.lock()->listening;

  // More than the listener's backlog of 16: a connection beyond it waits
  // for its SYN to be sent again.
  std::vector<network::wire::Socket> flood;
  for (int i = 0; i < 40; ++i) {
    flood.push_back(network::wire::connect_ipv4(loopback, port, 5s).value_or(network::wire::Socket()));
    ear.listen();
  }
  for (const auto& client : flood) {
    EXPECT_TRUE(client.valid());
    pollfd waiting{client.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 2000), 1) << "a connection beyond four sessions was kept";
    char byte;
    EXPECT_EQ(::recv(client.get(), &byte, 1, 0), 0);
    ear.listen();
  }
  EXPECT_TRUE(eventually([&] {
    ear.listen();
    return !ear.heard.empty() && std::chrono::steady_clock::now() - ear.heard.front() > 3200ms;
  }));
  if (!ear.heard.empty()) {
    const auto beacons_span = ear.heard.back() - ear.heard.front();
    EXPECT_LE(ear.heard.size(), static_cast<std::size_t>(beacons_span / 1500ms) + 2) << "beacons closer than 1.5 s";
  }

  // A change raised once, or a connection taken, wakes one pass; nothing
  // keeps the thread awake after it.
  a.device.peer.shared->changed.exchange(true);
  EXPECT_TRUE(eventually([&] { return !a.device.peer.shared->changed.load(); }));
  const auto cpu_before = a.thread_cpu_time();
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1s);
  const auto cpu_used = a.thread_cpu_time() - cpu_before;
  EXPECT_LT(cpu_used, (std::chrono::steady_clock::now() - wall_before) / 4) << "the pass spins";
  a.parts.running_sessions->store(0);
  a.stop();
}

}  // namespace
}  // namespace peer
