#include "output/rtpmidi/session_browser.hpp"

#include <gtest/gtest.h>

namespace output::rtpmidi {
namespace {

namespace mdns = platform::mdns;

// Stands in for the network: the test puts the events on the channel.
class FakeBrowser final : public mdns::MdnsBrowser {
 public:
  explicit FakeBrowser(bool* shut) : shut_(shut) {}
  core::Result<std::shared_ptr<mdns::EventChannel>> browse(std::string_view) override {
    return std::make_shared<mdns::EventChannel>(mdns::browse_channel_capacity);
  }
  void shutdown() override { *shut_ = true; }

 private:
  bool* shut_;
};

class Sessions : public ::testing::Test {
 protected:
  Sessions() : browser_(make()) {}
  SessionBrowser make() {
    auto fake = std::make_unique<FakeBrowser>(&shut_);
    auto events = fake->browse("_apple-midi._udp.local.");
    return SessionBrowser(std::move(fake), *events);
  }
  void send(mdns::BrowseEvent e) { ASSERT_TRUE(browser_.events->try_send(std::move(e))); }
  void resolve(const std::string& name, std::vector<mdns::IpAddress> addresses, std::uint16_t port = 5004) {
    send(mdns::ServiceResolved{name + "._apple-midi._udp.local.", std::move(addresses), port});
  }
  const DiscoveredSession* find(const std::string& name) {
    const auto it = browser_.table.find(name + "._apple-midi._udp.local.");
    return it == browser_.table.end() ? nullptr : &it->second;
  }

  bool shut_ = false;
  SessionBrowser browser_;
};

// A resolution keeps the lowest local IPv4 address; a later one replaces it.
TEST_F(Sessions, Resolutions) {
  resolve("A", {core::text::Ipv4{192, 168, 1, 20}, core::text::Ipv4{10, 0, 0, 5}, mdns::Ipv6{}});
  absorb_discoveries(browser_);
  ASSERT_NE(find("A"), nullptr);
  EXPECT_EQ(*find("A"), (DiscoveredSession{"A._apple-midi._udp.local.", {10, 0, 0, 5}, 5004}));
  resolve("A", {core::text::Ipv4{192, 168, 1, 30}}, 5006);
  absorb_discoveries(browser_);
  EXPECT_EQ(find("A")->host, (core::text::Ipv4{192, 168, 1, 30}));
  EXPECT_EQ(find("A")->port, 5006);
  EXPECT_EQ(browser_.table.size(), 1u);
}

// Without a local address a name is not entered, and an earlier entry goes.
TEST_F(Sessions, NoLocalAddress) {
  resolve("A", {core::text::Ipv4{127, 0, 0, 1}});
  resolve("B", {core::text::Ipv4{8, 8, 8, 8}});
  resolve("C", {core::text::Ipv4{192, 168, 1, 0}, core::text::Ipv4{10, 0, 0, 255}});
  resolve("D", {mdns::Ipv6{0xfe, 0x80}});
  absorb_discoveries(browser_);
  EXPECT_EQ(browser_.table.size(), 1u);
  resolve("A", {core::text::Ipv4{8, 8, 4, 4}});
  absorb_discoveries(browser_);
  EXPECT_TRUE(browser_.table.empty());
}

// Removals take their name out; other events change nothing.
TEST_F(Sessions, RemovalsAndOthers) {
  resolve("A", {core::text::Ipv4{10, 0, 0, 1}});
  resolve("B", {core::text::Ipv4{10, 0, 0, 2}});
  send(mdns::ServiceRemoved{"_apple-midi._udp.local.", "Z._apple-midi._udp.local."});
  send(mdns::ServiceFound{"_apple-midi._udp.local.", "C._apple-midi._udp.local."});
  send(mdns::ServiceRemoved{"_apple-midi._udp.local.", "A._apple-midi._udp.local."});
  absorb_discoveries(browser_);
  EXPECT_EQ(find("A"), nullptr);
  EXPECT_NE(find("B"), nullptr);
  EXPECT_EQ(browser_.table.size(), 1u);
}

// At 32 entries a new name is ignored and a known one still updated.
TEST_F(Sessions, TableLimit) {
  for (int i = 0; i < 33; ++i) resolve("S" + std::to_string(100 + i), {core::text::Ipv4{10, 0, 0, 1}});
  absorb_discoveries(browser_);
  EXPECT_EQ(browser_.table.size(), 32u);
  EXPECT_EQ(find("S132"), nullptr);
  resolve("S100", {core::text::Ipv4{10, 0, 0, 9}});
  absorb_discoveries(browser_);
  EXPECT_EQ(find("S100")->host, (core::text::Ipv4{10, 0, 0, 9}));
  EXPECT_EQ(browser_.table.size(), 32u);
  EXPECT_EQ(browser_.table.begin()->first, "S100._apple-midi._udp.local.");
}

// One call takes at most 256 events: of 300, the 256th and the 257th fall
// into different calls.
TEST_F(Sessions, EventsPerCall) {
  for (int i = 0; i < 300; ++i) {
    if (i == 255) resolve("A", {core::text::Ipv4{10, 0, 0, 1}});
    else if (i == 256) resolve("B", {core::text::Ipv4{10, 0, 0, 2}});
    else send(mdns::ServiceRemoved{"_apple-midi._udp.local.", "Z._apple-midi._udp.local."});
  }
  absorb_discoveries(browser_);
  EXPECT_NE(find("A"), nullptr);
  EXPECT_EQ(find("B"), nullptr);
  absorb_discoveries(browser_);
  EXPECT_NE(find("B"), nullptr);
  EXPECT_FALSE(browser_.events->try_receive());
}

// Ending discovery shuts the browser down; a new start has an empty table.
TEST_F(Sessions, EndAndRestart) {
  resolve("A", {core::text::Ipv4{10, 0, 0, 1}});
  absorb_discoveries(browser_);
  { SessionBrowser ended = std::move(browser_); }
  EXPECT_TRUE(shut_);
  browser_ = make();
  absorb_discoveries(browser_);
  EXPECT_TRUE(browser_.table.empty());
}

}  // namespace
}  // namespace output::rtpmidi
