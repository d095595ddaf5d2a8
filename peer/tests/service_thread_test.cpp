#include "peer/discovery/service_thread.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "network/wire/connect.hpp"
#include "peer/discovery/messages.hpp"
#include "peer/tests/live_seam.hpp"
#include "platform/tests/waiting.hpp"

namespace peer {
namespace {

using namespace std::chrono_literals;
using core::testing::song;
using test::Device;

constexpr std::array<std::uint8_t, 4> loopback{127, 0, 0, 1};

using platform::test::eventually;
using platform::test::free_udp_port;

template <class T>
std::shared_ptr<T> borrowed(T& value) {
  return std::shared_ptr<T>(&value, [](T*) {});
}

// A device whose service thread runs on loopback: its listener on a port of
// its own, its beacons sent to the other device's discovery port.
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

// Two devices that know nothing of each other find each other by beacons,
// bring their libraries level, and an edit on either reaches the other.
TEST(ServiceThread, DevicesFindEachOtherAndSync) {
  const std::uint16_t udp_a = free_udp_port(), udp_b = free_udp_port();
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", udp_a, udp_b);
  Running b("1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00", udp_b, udp_a);
  a.edit(1, "Een");
  b.edit(2, "Twee");
  a.start();
  b.start();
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
  const std::uint16_t udp_a = free_udp_port(), udp_b = free_udp_port();
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", udp_a, udp_b);
  Running b("1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00", udp_b, udp_a);
  b.device.peer.shared->band.lock()->settings.key = std::string(64, '7');
  a.edit(1, "Een");
  const std::string before = b.digest();
  a.start();
  b.start();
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
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", free_udp_port(), free_udp_port(), taken->port);
  a.start();
  EXPECT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->error == messages::port_busy; }, 3s));
  EXPECT_FALSE(a.device.peer.shared->band.lock()->listening);
  taken.reset();
  EXPECT_TRUE(eventually([&] { return a.device.peer.shared->band.lock()->listening.has_value(); }, 3s));
  EXPECT_EQ(a.device.peer.shared->band.lock()->error, "");
  a.stop();

  Running off("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", free_udp_port(), free_udp_port());
  off.device.peer.shared->band.lock()->settings.enabled = false;
  off.start();
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(off.device.peer.shared->band.lock()->listening);
  off.stop();
}

// With four sessions running, a new connection is closed at once; with a
// place free, it gets a session, which waits for the handshake.
TEST(ServiceThread, FourSessionsAtMost) {
  Running a("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", free_udp_port(), free_udp_port());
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

}  // namespace
}  // namespace peer
