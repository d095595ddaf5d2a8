// The bridge list as browse events change it: which services enter, the
// order, the limit, and when routes go stale or the change listener hears.

#include "network/gateway/bridge_list.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "network/tests/gateway/fake_state.hpp"

namespace network::gateway {
namespace {

using platform::mdns::ServiceResolved;

const std::string group(64, 'a');
const std::string type = "._divadi-gw._tcp.local.";

ServiceResolved bridge(const std::string& name, std::vector<platform::mdns::IpAddress> addresses,
                       std::string epoch = "e1", std::uint16_t port = 17776, const std::string& its_group = group) {
  return {.full_name = name + type,
          .addresses = std::move(addresses),
          .port = port,
          .host = "gw-x.local.",
          .txt = {{"group", its_group}, {"version", "1"}, {"epoch", std::move(epoch)}}};
}

std::string listed(GatewayState& state) {
  std::string text;
  const std::lock_guard lock(state.bridges_lock);
  for (const auto& entry : state.bridges) {
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &entry.addr.sin_addr, address, sizeof address);
    text += entry.name.substr(0, entry.name.find('.')) + "@" + address + ":" +
            std::to_string(ntohs(entry.addr.sin_port)) + "/" + entry.epoch + " ";
  }
  return text;
}

struct Fixture {
  std::shared_ptr<test::FakeClocks> clocks = std::make_shared<test::FakeClocks>();
  std::shared_ptr<GatewayState> state = test::fake_state(clocks);
  int heard = 0;
  Fixture() {
    set_change_listener(*state, std::make_shared<std::function<void()>>([this] { ++heard; }));
    state->route.emplace();
  }
  void enter(const ServiceResolved& service, const std::optional<std::string>& own = std::nullopt) {
    enter_resolved_bridge(*state, service, group, own);
  }
};

const core::text::Ipv4 lan1{192, 168, 1, 20};
const core::text::Ipv4 lan2{10, 0, 0, 7};

TEST(BridgeList, ForeignLoopbackPublicAndLowPortsStayOut) {
  const platform::mdns::Ipv6 v6{0xfe, 0x80};
  const ServiceResolved refused[] = {
      bridge("Other", {lan1}, "e1", 17776, std::string(64, 'b')),
      bridge("Low", {lan1}, "e1", 1023),
      bridge("Public", {core::text::Ipv4{8, 8, 8, 8}, core::text::Ipv4{172, 32, 0, 1}}),
      bridge("Loop", {core::text::Ipv4{127, 0, 0, 1}}),
      bridge("Six", {v6}),
      {.full_name = "Bare" + type, .addresses = {lan1}, .port = 17776},
  };
  Fixture f;
  for (const auto& service : refused) f.enter(service);
  f.enter(bridge("Own", {lan1}), "Own" + type);
  EXPECT_EQ(listed(*f.state), "");
  EXPECT_EQ(f.heard, 0);
  EXPECT_EQ(f.state->availability_revision, 0u);

  // The edges of the private ranges and the lowest port admitted.
  for (const core::text::Ipv4 address :
       {core::text::Ipv4{172, 16, 0, 1}, core::text::Ipv4{172, 31, 255, 254}, core::text::Ipv4{169, 254, 3, 4}})
    f.enter(bridge("Edge", {address}, "e1", 1024));
  EXPECT_EQ(listed(*f.state), "Edge@172.16.0.1:1024/e1 Edge@172.31.255.254:1024/e1 Edge@169.254.3.4:1024/e1 ");
}

// Seen again: one entry, moved to the end, no second call; restarted (a new
// epoch at the same address): replaced, routes stale, heard again.
TEST(BridgeList, AgainAndRestarted) {
  Fixture f;
  f.enter(bridge("A", {lan1}));
  f.enter(bridge("B", {lan2}));
  EXPECT_EQ(f.heard, 2);
  const auto generation = f.state->generation.load();
  f.enter(bridge("A", {lan1}));
  EXPECT_EQ(listed(*f.state), "B@10.0.0.7:17776/e1 A@192.168.1.20:17776/e1 ");
  EXPECT_EQ(f.heard, 2);
  EXPECT_EQ(f.state->generation, generation);
  EXPECT_TRUE(f.state->route);

  f.enter(bridge("A", {lan1}, "e2"));
  EXPECT_EQ(listed(*f.state), "B@10.0.0.7:17776/e1 A@192.168.1.20:17776/e2 ");
  EXPECT_EQ(f.heard, 3);
  EXPECT_EQ(f.state->availability_revision, 3u);
  EXPECT_EQ(f.state->generation, generation + 1);
  EXPECT_FALSE(f.state->route);
}

// Two addresses give two entries of one name; its goodbye takes both.
TEST(BridgeList, GoodbyeTakesEveryAddress) {
  Fixture f;
  f.enter(bridge("A", {lan1, lan2}));
  f.enter(bridge("B", {core::text::Ipv4{10, 0, 0, 8}}));
  EXPECT_EQ(listed(*f.state), "A@192.168.1.20:17776/e1 A@10.0.0.7:17776/e1 B@10.0.0.8:17776/e1 ");
  const auto generation = f.state->generation.load();
  remove_bridge(*f.state, "Unknown" + type);
  EXPECT_EQ(f.state->generation, generation);
  EXPECT_TRUE(f.state->route);
  remove_bridge(*f.state, "A" + type);
  EXPECT_EQ(listed(*f.state), "B@10.0.0.8:17776/e1 ");
  EXPECT_EQ(f.state->generation, generation + 1);
  EXPECT_FALSE(f.state->route);
  // Each new address was heard of; the goodbye is not.
  EXPECT_EQ(f.heard, 3);
}

// A listed bridge announced again under another band's group, without a
// group or on a refused port is no longer a bridge of ours: every entry of
// its name goes and routes go stale. TXT keys are read without regard to
// case.
TEST(BridgeList, ABridgeThatStopsMatchingLeaves) {
  const ServiceResolved changed[] = {
      bridge("A", {lan1}, "e1", 17776, std::string(64, 'b')),
      bridge("A", {lan1}, "e1", 1023),
      {.full_name = "A" + type, .addresses = {lan1}, .port = 17776},
  };
  for (const auto& service : changed) {
    Fixture f;
    f.enter(bridge("A", {lan1, lan2}));
    f.enter(bridge("B", {core::text::Ipv4{10, 0, 0, 8}}));
    const auto generation = f.state->generation.load();
    f.enter(service);
    EXPECT_EQ(listed(*f.state), "B@10.0.0.8:17776/e1 ");
    EXPECT_EQ(f.state->generation, generation + 1);
    EXPECT_FALSE(f.state->route);
  }
  Fixture f;
  f.enter({.full_name = "C" + type, .addresses = {lan1}, .port = 17776, .txt = {{"GROUP", group}, {"Epoch", "e7"}}});
  EXPECT_EQ(listed(*f.state), "C@192.168.1.20:17776/e7 ");
}

// Sixteen at most; one at a known address always enters again.
TEST(BridgeList, SixteenAtMost) {
  Fixture f;
  for (std::uint8_t n = 1; n <= 17; ++n) f.enter(bridge("N" + std::to_string(n), {core::text::Ipv4{10, 1, 1, n}}));
  ASSERT_EQ(f.state->bridges.size(), 16u);
  EXPECT_EQ(f.state->bridges.back().name, "N16" + type);
  f.enter(bridge("N1", {core::text::Ipv4{10, 1, 1, 1}}, "e9"));
  ASSERT_EQ(f.state->bridges.size(), 16u);
  EXPECT_EQ(f.state->bridges.back().name, "N1" + type);
  EXPECT_EQ(f.state->bridges.back().epoch, "e9");
}

}  // namespace
}  // namespace network::gateway
