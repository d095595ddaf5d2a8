// Discovery and the advertisement tick by tick, on a fake mDNS facility
// that records what it is asked and lets the test feed browse events.

#include "network/gateway/discovery.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "network/gateway/files.hpp"
#include "network/tests/gateway/fake_state.hpp"
#include "platform/tests/namespace_child.hpp"

namespace network::gateway {
namespace {

using platform::mdns::ServiceRecord;

// What the facility was asked, shared by every daemon it made.
struct MdnsLog {
  int made = 0;
  int shut_down = 0;
  std::vector<std::string> browsed;
  std::vector<ServiceRecord> registered;
  std::vector<std::string> unregistered;
  std::shared_ptr<platform::mdns::EventChannel> events;
};

class FakeMdns final : public platform::mdns::MdnsResponder {
 public:
  explicit FakeMdns(std::shared_ptr<MdnsLog> log) : log_(std::move(log)) {}
  core::Result<std::shared_ptr<platform::mdns::EventChannel>> browse(std::string_view type) override {
    log_->browsed.emplace_back(type);
    log_->events = std::make_shared<platform::mdns::EventChannel>(64);
    return log_->events;
  }
  void shutdown() override { ++log_->shut_down; }
  core::Result<void> register_service(const ServiceRecord& record) override {
    log_->registered.push_back(record);
    return core::ok();
  }
  core::Result<void> unregister_service(std::string_view name) override {
    log_->unregistered.emplace_back(name);
    return core::ok();
  }

 private:
  std::shared_ptr<MdnsLog> log_;
};

struct Loop {
  std::shared_ptr<test::FakeClocks> clocks = std::make_shared<test::FakeClocks>();
  std::shared_ptr<GatewayState> state = test::fake_state(clocks);
  std::shared_ptr<MdnsLog> log = std::make_shared<MdnsLog>();
  std::shared_ptr<NetworkStatus> network = std::make_shared<NetworkStatus>();
  std::optional<BandIdentity> link = state->band_identity();
  Discovery discovery;

  Loop() {
    state->make_mdns = [log = log]() -> core::Result<std::unique_ptr<platform::mdns::MdnsResponder>> {
      ++log->made;
      return std::unique_ptr<platform::mdns::MdnsResponder>(std::make_unique<FakeMdns>(log));
    };
    state->network_status = [network = network] { return *network; };
  }
  void tick() { discovery.tick(*state, link, state->sleeping); }
  void announce(const std::string& name, core::text::Ipv4 address) {
    log->events->try_send(platform::mdns::ServiceResolved{
        .full_name = name, .addresses = {address}, .port = 17776, .txt = {{"group", link->group}, {"epoch", "e"}}});
  }
};

// No band key: no daemon at all; with one, one daemon browses the bridges'
// type on all interfaces and enters what it hears, but with the network
// status at its default value nothing is advertised or bound.
TEST(GatewayDiscovery, BrowsesWithABandAndNeverAdvertisesByDefault) {
  Loop loop;
  loop.state->settings.enabled = true;
  loop.link.reset();
  loop.tick();
  EXPECT_EQ(loop.log->made, 0);

  loop.link = loop.state->band_identity();
  loop.tick();
  loop.tick();
  EXPECT_EQ(loop.log->made, 1);
  EXPECT_EQ(loop.log->browsed, std::vector<std::string>{"_divadi-gw._tcp.local."});
  loop.announce("Brug._divadi-gw._tcp.local.", {192, 168, 1, 30});
  loop.tick();
  EXPECT_EQ(loop.state->bridges.size(), 1u);
  EXPECT_TRUE(loop.log->registered.empty());
  EXPECT_EQ(loop.discovery.listener(), -1);
}

// Sleep, no network and a lost band key each stop discovery within one
// tick and forget the bridges; waking starts it again at the next.
TEST(GatewayDiscovery, SleepNoNetworkAndNoBandStopIt) {
  const std::function<void(Loop&, bool)> stoppers[] = {
      [](Loop& loop, bool on) { loop.state->sleeping = on; },
      [](Loop& loop, bool on) { loop.network->kind = on ? 2 : 0; },
      [](Loop& loop, bool on) { loop.link = on ? std::nullopt : loop.state->band_identity(); },
  };
  for (const auto& stop : stoppers) {
    Loop loop;
    loop.tick();
    loop.announce("Brug._divadi-gw._tcp.local.", {10, 0, 0, 4});
    loop.tick();
    ASSERT_EQ(loop.state->bridges.size(), 1u);
    loop.state->route.emplace();
    const auto generation = loop.state->generation.load();
    stop(loop, true);
    loop.tick();
    EXPECT_EQ(loop.log->shut_down, 1);
    EXPECT_TRUE(loop.state->bridges.empty());
    EXPECT_FALSE(loop.state->route);
    EXPECT_EQ(loop.state->generation, generation + 1);
    loop.tick();
    EXPECT_EQ(loop.log->made, 1);
    stop(loop, false);
    loop.tick();
    EXPECT_EQ(loop.log->made, 2);
  }
}

// Another address in one-interface mode starts discovery afresh.
TEST(GatewayDiscovery, OneInterfaceFollowsTheAddress) {
  Loop loop;
  *loop.network = NetworkStatus{.kind = 1, .address = {10, 77, 0, 1}};
  loop.tick();
  loop.tick();
  EXPECT_EQ(loop.log->made, 1);
  loop.network->address = {10, 77, 0, 9};
  loop.tick();
  EXPECT_EQ(loop.log->made, 2);
  EXPECT_EQ(loop.log->shut_down, 1);
  loop.network->kind = 0;
  loop.tick();
  EXPECT_EQ(loop.log->made, 3);
}

// A new band group browses afresh, so the new group's bridges already on
// the LAN (which a running browse reported once, under the old group) are
// heard of again and enter.
TEST(GatewayDiscovery, ANewGroupBrowsesAfresh) {
  Loop loop;
  loop.tick();
  const auto old_events = loop.log->events;
  loop.link->group = std::string(64, 'c');
  loop.discovery.forget_group();
  loop.tick();
  EXPECT_EQ(loop.log->made, 2);
  EXPECT_EQ(loop.log->browsed.size(), 2u);
  EXPECT_NE(loop.log->events, old_events);
  loop.announce("Brug._divadi-gw._tcp.local.", {10, 0, 0, 4});
  loop.tick();
  EXPECT_EQ(loop.state->bridges.size(), 1u);

  // Without a band afterwards nothing browses on.
  loop.link.reset();
  loop.discovery.forget_group();
  loop.tick();
  EXPECT_EQ(loop.log->made, 2);
  EXPECT_EQ(loop.log->shut_down, 2);
}

std::string listener_address(int fd) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return "none";
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(bound.sin_port));
}

// The advertisement, in a namespace of its own so that port 17776 is ours:
// registered with the bridge id, the group, version and epoch in order;
// its own service never enters the list; a new group withdraws it and the
// same tick registers it again; sleep withdraws it and closes the listener.
TEST(GatewayDiscovery, AdvertisesWithTheRoleOnAndAnOddKind) {
  const auto outcome = platform::testing::run_in_new_namespace(
      [] { return std::system("ip link set lo up") == 0 ? "" : "no loopback"; },
      []() -> std::string {
        Loop loop;
        loop.state->settings.enabled = true;
        loop.state->instance = "5d0c1f7e-8a41-4b6e-9a0e-2f4c6d8b1a3e";
        *loop.network = NetworkStatus{.kind = 1, .address = {127, 0, 0, 1}};
        loop.tick();
        if (loop.log->registered.size() != 1) return "not registered once";
        const ServiceRecord record = loop.log->registered[0];
        const std::string id = loop.state->settings.id;
        if (record.full_name() != "DIVADI-" + id + "._divadi-gw._tcp.local." || record.host != "gw-" + id + ".local." ||
            record.port != 17776)
          return "record " + record.full_name() + " " + record.host;
        const std::vector<platform::mdns::TxtEntry> txt{
            {"group", loop.link->group}, {"version", "1"}, {"epoch", loop.state->instance}};
        if (record.txt != txt) return "TXT entries";
        if (listener_address(loop.discovery.listener()) != "127.0.0.1:17776")
          return "listener " + listener_address(loop.discovery.listener());
        loop.announce(record.full_name(), {192, 168, 1, 40});
        loop.tick();
        if (!loop.state->bridges.empty()) return "its own advertisement entered";
        if (loop.log->registered.size() != 1) return "registered again unchanged";

        loop.discovery.forget_group();
        loop.tick();
        if (loop.log->unregistered != std::vector<std::string>{record.full_name()}) return "not withdrawn";
        if (loop.log->registered.size() != 2) return "not registered again";

        loop.state->sleeping = true;
        loop.tick();
        if (loop.discovery.listener() != -1) return "listener open asleep";
        // The group change made a new daemon; sleep shuts that one down.
        if (loop.log->unregistered.size() != 2 || loop.log->shut_down != 2) return "not withdrawn asleep";
        return "";
      });
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace network::gateway
