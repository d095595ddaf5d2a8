#include "browser-bridge/server/discovery.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace browser_bridge::server {
namespace {

namespace mdns = platform::mdns;

const std::string id = "3f2a7c1e-5b4d-4e6f-8a9b-0c1d2e3f4a5b";
const std::string type = "_divadi-web._tcp.local.";

mdns::ServiceResolved mix_bridge() {
  return {"mix-" + id + "." + type,
          {core::text::Ipv4{192, 168, 1, 30}},
          17772,
          id + ".mix.divadi.local.",
          {{"id", id}, {"service", "mix"}, {"root", std::string(64, 'r')}, {"namespace", "band"}}};
}

template <class Change>
mdns::ServiceResolved changed(Change change) {
  auto event = mix_bridge();
  change(event);
  return event;
}

void set_txt(mdns::ServiceResolved& e, const std::string& key, const std::string& value) {
  for (auto& entry : e.txt)
    if (entry.key == key) entry.value = value;
}

std::string numbered_id(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

mdns::ServiceResolved numbered(int n) {
  const auto other = numbered_id(n);
  return changed([&](auto& e) {
    e.host = other + ".mix.divadi.local.";
    set_txt(e, "id", other);
  });
}

// A mix bridge whose host is built from its TXT is stored under its id,
// with its host without the final dot.
TEST(BridgeDiscovery, StoresValidBridge) {
  DiscoveryTable table;
  apply_browse_event(table, mix_bridge());
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at(id), (BridgeEndpoint{id,
                                          id + ".mix.divadi.local",
                                          17772,
                                          "mix",
                                          std::string(64, 'r'),
                                          "band",
                                          {core::text::Ipv4{192, 168, 1, 30}}}));
  // A missing namespace counts as empty; the TXT order does not matter.
  const auto reordered = changed([](auto& e) {
    e.txt = {{"root", std::string(64, 'x')}, {"service", "mix"}, {"id", id}};
  });
  apply_browse_event(table, reordered);
  EXPECT_EQ(table.at(id).namespace_, "");
  EXPECT_EQ(table.at(id).root, std::string(64, 'x'));
}

// Each test of a resolved service, in turn, keeps it out.
TEST(BridgeDiscovery, IgnoresInvalidBridges) {
  const mdns::ServiceResolved ignored[] = {
      changed([](auto& e) { e.host = id + ".setlist.divadi.local."; }),  // host says setlist, TXT mix
      changed([](auto& e) { set_txt(e, "service", "Mix"); }),
      changed([](auto& e) {
        e.host = id + ".Mix.divadi.local.";
        set_txt(e, "service", "Mix");
      }),
      changed([](auto& e) { set_txt(e, "root", std::string(63, 'r')); }),
      changed([](auto& e) { set_txt(e, "root", std::string(65, 'r')); }),
      changed([](auto& e) { set_txt(e, "root", std::string(63, 'r') + "\xff"); }),  // not text: empty
      changed([](auto& e) { e.port = 1023; }),
      changed([](auto& e) {
        set_txt(e, "id", "not-a-uuid");
        e.host = "not-a-uuid.mix.divadi.local.";
      }),
      changed([](auto& e) { e.host = id + ".mix.divadi.local"; }),  // no final dot
      changed([](auto& e) { e.txt.erase(e.txt.begin()); }),         // no id
  };
  for (const auto& event : ignored) {
    DiscoveryTable table;
    apply_browse_event(table, event);
    EXPECT_TRUE(table.empty()) << event.host << " " << event.port;
  }
  DiscoveryTable table;
  apply_browse_event(table, changed([](auto& e) { e.port = 1024; }));
  apply_browse_event(table, changed([](auto& e) { set_txt(e, "root", std::string(64, '\x01')); }));
  EXPECT_EQ(table.at(id).port, 17772);
}

// Only private IPv4 addresses are kept, at most 8, in the responder's order.
TEST(BridgeDiscovery, KeepsPrivateAddresses) {
  DiscoveryTable table;
  apply_browse_event(table, changed([](auto& e) {
                       e.addresses = {core::text::Ipv4{8, 8, 8, 8}, mdns::Ipv6{}, core::text::Ipv4{172, 32, 0, 1},
                                      core::text::Ipv4{169, 253, 0, 1}};
                     }));
  EXPECT_TRUE(table.at(id).addresses.empty());
  std::vector<mdns::IpAddress> many;
  for (std::uint8_t i = 10; i > 0; --i) many.push_back(core::text::Ipv4{10, 0, 0, i});
  many.insert(many.begin(), core::text::Ipv4{172, 31, 255, 1});
  apply_browse_event(table, changed([&](auto& e) { e.addresses = many; }));
  const auto& kept = table.at(id).addresses;
  ASSERT_EQ(kept.size(), 8u);
  EXPECT_EQ(kept.front(), (core::text::Ipv4{172, 31, 255, 1}));
  EXPECT_EQ(kept.back(), (core::text::Ipv4{10, 0, 0, 4}));
}

// A full table takes no new id, while known ids still update; removals
// match the id inside the full name.
TEST(BridgeDiscovery, FullTableAndRemoval) {
  DiscoveryTable table;
  for (int n = 0; n < 64; ++n) apply_browse_event(table, numbered(n));
  apply_browse_event(table, numbered(64));
  EXPECT_EQ(table.size(), 64u);
  EXPECT_FALSE(table.contains(numbered_id(64)));
  apply_browse_event(table, changed([](auto& e) {
                       e = numbered(5);
                       e.port = 18000;
                     }));
  EXPECT_EQ(table.at(numbered_id(5)).port, 18000);

  apply_browse_event(table, mdns::ServiceRemoved{type, "setlist-" + numbered_id(7) + "." + type});
  EXPECT_FALSE(table.contains(numbered_id(7)));
  EXPECT_EQ(table.size(), 63u);
  apply_browse_event(table, mdns::ServiceFound{type, "mix-" + numbered_id(8) + "." + type});
  EXPECT_EQ(table.size(), 63u);
}

// The thread fills the bridge's table and ends when its channel closes, or
// when the bridge is closed or gone.
TEST(BridgeDiscovery, ThreadEnds) {
  auto bridge = std::make_shared<BridgeShared>();
  auto events = std::make_shared<mdns::EventChannel>(16);
  std::thread watcher(watch_bridges, std::weak_ptr(bridge), events);
  ASSERT_TRUE(events->try_send(mix_bridge()));
  events->close();
  watcher.join();
  EXPECT_TRUE(bridge->discovery.lock()->contains(id));

  auto open = std::make_shared<mdns::EventChannel>(16);
  bridge->closed = true;
  std::thread closed(watch_bridges, std::weak_ptr(bridge), open);
  closed.join();
  bridge->closed = false;
  std::thread orphaned(watch_bridges, std::weak_ptr(bridge), open);
  bridge.reset();
  orphaned.join();  // within its one-second wait
}

}  // namespace
}  // namespace browser_bridge::server
