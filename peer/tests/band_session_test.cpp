#include "peer/session/band_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "network/tests/loopback.hpp"
#include "peer/session/session_tasks.hpp"
#include "peer/tests/live_seam.hpp"

namespace peer {
namespace {

using core::testing::song;
using network::test::connect_to_loopback;
using network::test::listen_on_loopback;
using network::wire::Socket;
using test::Device;

const std::string dialer_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string answerer_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

template <class T>
std::shared_ptr<T> borrowed(T& value) {
  return std::shared_ptr<T>(&value, [](T*) {});
}

struct Band {
  std::shared_ptr<std::atomic<std::size_t>> running = std::make_shared<std::atomic<std::size_t>>(0);
  SessionHandles handles(Device& device) {
    return SessionHandles{borrowed(*device.peer.shared), borrowed<core::view::SharedLibrary>(device.library), running};
  }
  Config settings(Device& device) { return device.peer.shared->band.lock()->settings; }
  std::string error(Device& device) { return device.peer.shared->band.lock()->error; }
  // One session over loopback TCP: `dialer` dials `answerer`, after
  // `adjust` had its say on the dial.
  void session(Device& dialer, Device& answerer, const std::function<void(DialTask&)>& adjust = {});
};

Socket accept_one(const Socket& listener) { return Socket(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC)); }

void Band::session(Device& dialer, Device& answerer, const std::function<void(DialTask&)>& adjust) {
  auto [listener, port] = listen_on_loopback();
  running->store(2);
  std::thread answering([&, &listener = listener, port = port] {
    accept_session(AcceptTask{handles(answerer), settings(answerer), 7, port, accept_one(listener), false});
  });
  DialTask task{handles(dialer), settings(dialer), 7, Seed{{127, 0, 0, 1}, port}, 17001, nullptr};
  if (adjust) adjust(task);
  dial_session(std::move(task));
  answering.join();
}

// A dialed and an accepted session over loopback TCP bring both libraries
// level; neither side records anything and both lower the session count.
TEST(BandSession, TwoDevicesOverTcp) {
  Band band;
  Device dialer(dialer_id), answerer(answerer_id);
  dialer.library.items.put(song(1, "Een"));
  answerer.library.items.put(song(2, "Twee"));
  band.session(dialer, answerer);
  EXPECT_EQ(band.error(dialer), "");
  EXPECT_EQ(band.error(answerer), "");
  EXPECT_EQ(band.running->load(), 0u);
  EXPECT_EQ(dialer.library.digest(), answerer.library.digest());
  EXPECT_EQ(dialer.cloud_wakes, 1);
  EXPECT_EQ(answerer.cloud_wakes, 1);
}

// A device bound to one address dials from it: the other side records the
// dialer at that address and its listener's port, which it can dial back.
TEST(BandSession, ADialLeavesFromTheListenersAddress) {
  Band band;
  Device dialer(dialer_id), answerer(answerer_id);
  band.session(dialer, answerer, [](DialTask& task) { task.own_address = {127, 0, 0, 9}; });
  auto state = answerer.peer.shared->band.lock();
  ASSERT_TRUE(state->peers.contains(dialer_id));
  EXPECT_EQ(state->peers.at(dialer_id).address, (Seed{{127, 0, 0, 9}, 17001}));
}

// Failures of a dialed session go into the band state and into the peer
// entries of exactly that address and port, unless the band link moved on.
TEST(BandSession, DialFailuresAreRecorded) {
  Band band;
  Device dialer(dialer_id);
  auto [listener, port] = listen_on_loopback();
  listener.close();  // nothing listens there now
  const Seed target{{127, 0, 0, 1}, port};
  {
    auto state = dialer.peer.shared->band.lock();
    state->peers["a"].address = target;
    state->peers["b"].address = Seed{{127, 0, 0, 1}, static_cast<std::uint16_t>(port + 1)};
  }
  band.running->store(1);
  dial_session(DialTask{band.handles(dialer), band.settings(dialer), 7, target, 17001, nullptr});
  EXPECT_EQ(band.running->load(), 0u);
  {
    auto state = dialer.peer.shared->band.lock();
    EXPECT_EQ(state->error, "Apparaat niet bereikbaar");
    EXPECT_EQ(state->peers["a"].error, "Apparaat niet bereikbaar");
    EXPECT_EQ(state->peers["b"].error, "");
    state->error.clear();
    state->peers["a"].error.clear();
  }
  band.running->store(1);
  dial_session(DialTask{band.handles(dialer), band.settings(dialer), 6, target, 17001, nullptr});  // an older link
  EXPECT_EQ(band.error(dialer), "");
  EXPECT_EQ(band.running->load(), 0u);
}

// Before the channel: a session without a band key ends at once, and one
// with another band's key fails at the handshake; the other side records
// its own text.
TEST(BandSession, KeysDecideBeforeTheGreeting) {
  struct Case {
    const char* what;
    std::optional<std::string> dialer_key;
    const char* dialer_text;
    const char* answerer_text;
  } cases[] = {
      {"no key", std::nullopt, "Bandcode ontbreekt", "Netwerkverbinding onderbroken"},
      {"another band", std::string(63, '1') + "2", "Netwerkverbinding onderbroken",
       "Bandcode klopt niet of verbinding beschadigd"},
      {"a key of zeros", std::string(64, '0'), "Bandcode is ongeldig", "Netwerkverbinding onderbroken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Band band;
    Device dialer(dialer_id), answerer(answerer_id);
    band.session(dialer, answerer, [&](DialTask& task) { task.settings.key = c.dialer_key; });
    EXPECT_EQ(band.error(dialer), c.dialer_text);
    EXPECT_EQ(band.error(answerer), c.answerer_text);
    EXPECT_EQ(band.running->load(), 0u);
  }
}

// Four connections from a peer without the key, silent, trickling or
// sending junk, cannot hold the four session slots: every accepted session
// ends within the channel's handshake limit.
TEST(BandSession, KeylessPeersFreeTheSlots) {
  Band band;
  Device answerer(answerer_id);
  auto [listener, port] = listen_on_loopback();
  std::vector<Socket> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(connect_to_loopback(port));
  // Length 48, then its body a byte at a time; a frame too long to be a
  // handshake; half a length; nothing at all.
  const unsigned char announce[] = {0, 48};
  ASSERT_EQ(::send(clients[0].get(), announce, 2, MSG_NOSIGNAL), 2);
  const unsigned char too_long[] = {0x10, 0};
  ASSERT_EQ(::send(clients[1].get(), too_long, 2, MSG_NOSIGNAL), 2);
  ASSERT_EQ(::send(clients[2].get(), announce, 1, MSG_NOSIGNAL), 1);
  band.running->store(4);
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> sessions;
  for (int i = 0; i < 4; ++i)
    sessions.emplace_back([&, &listener = listener] {
      accept_session(AcceptTask{band.handles(answerer), band.settings(answerer), 7, port, accept_one(listener), false});
    });
  std::thread trickle([&] {
    const unsigned char byte = 0x55;
    for (int i = 0; i < 20 && band.running->load() > 0; ++i) {
      (void)::send(clients[0].get(), &byte, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (auto& session : sessions) session.join();
  const auto took = std::chrono::steady_clock::now() - began;
  trickle.join();
  EXPECT_EQ(band.running->load(), 0u);
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_FALSE(band.error(answerer).empty());
}

// Only local IPv4 peers are served: the address check comes before any
// byte is read.
TEST(BandSession, PeerAddress) {
  auto [client, server] = network::test::tcp_pair();
  const auto address = peer_ipv4(server.get());
  ASSERT_TRUE(address.ok());
  EXPECT_EQ(*address, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
  EXPECT_EQ(*local_ipv4(server.get()), (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Socket a(pair[0]), b(pair[1]);
  EXPECT_EQ(peer_ipv4(a.get()).error().message, "Alleen lokale IPv4-verbindingen toegestaan");
  Socket unconnected(::socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(peer_ipv4(unconnected.get()).error().message, "Netwerkadres ontbreekt");
}

// A peer on IPv6, also an IPv4 address mapped into it, is refused on both
// ends of the check.
TEST(BandSession, PeerOnIpv6) {
  Socket listener(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) GTEST_SKIP() << "no IPv6 here";
  const int off = 0;
  ASSERT_EQ(::setsockopt(listener.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off), 0);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) GTEST_SKIP() << "no IPv6 bind";
  ASSERT_EQ(::listen(listener.get(), 2), 0);
  socklen_t length = sizeof any;
  ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&any), &length), 0);
  // Over IPv4 to the dual-stack listener: the peer shows as ::ffff:127.0.0.1.
  Socket client = connect_to_loopback(ntohs(any.sin6_port));
  ASSERT_TRUE(client.valid());
  Socket server = accept_one(listener);
  EXPECT_EQ(peer_ipv4(server.get()).error().message, "Alleen lokale IPv4-verbindingen toegestaan");
  EXPECT_EQ(local_ipv4(server.get()).error().message, "Alleen lokale IPv4-verbindingen toegestaan");
}

}  // namespace
}  // namespace peer
