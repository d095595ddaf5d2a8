#include "browser-bridge/server/advertisement.hpp"

#include <gtest/gtest.h>

namespace browser_bridge::server {
namespace {

namespace mdns = platform::mdns;

const std::string id = "3f2a7c1e-5b4d-4e6f-8a9b-0c1d2e3f4a5b";

Identity identity() {
  Bundle bundle;
  bundle.root_hash = std::string(64, 'a');
  bundle.namespace_ = "band";
  return {id, "setlist", "key", bundle};
}

// Records what the run asks of it; each step fails when told to.
struct FakeResponder : mdns::MdnsResponder {
  bool refuse_register = false;
  bool refuse_browse = false;
  std::vector<mdns::ServiceRecord> registered;
  std::shared_ptr<mdns::EventChannel> events = std::make_shared<mdns::EventChannel>(8);
  bool* shut = nullptr;

  core::Result<void> register_service(const mdns::ServiceRecord& r) override {
    if (refuse_register) return core::fail("refused");
    registered.push_back(r);
    return core::ok();
  }
  core::Result<void> unregister_service(std::string_view) override { return core::ok(); }
  core::Result<std::shared_ptr<mdns::EventChannel>> browse(std::string_view type) override {
    if (refuse_browse || type != bridge_service_type) return core::fail("refused");
    return events;
  }
  void shutdown() override {
    events->close();
    if (shut != nullptr) *shut = true;
  }
};

// The advertised record: instance, host with its final dot, the run's port
// and the TXT entries in their order.
TEST(Advertisement, Record) {
  const auto record = advertised_record(identity(), 17770);
  EXPECT_EQ(record.full_name(), "setlist-" + id + "._divadi-web._tcp.local.");
  EXPECT_EQ(record.host, id + ".setlist.divadi.local.");
  EXPECT_EQ(record.port, 17770);
  EXPECT_EQ(record.txt,
            (std::vector<mdns::TxtEntry>{
                {"id", id}, {"service", "setlist"}, {"root", std::string(64, 'a')}, {"namespace", "band"}}));
}

// The run gets the responder once every step held; its end shuts it down,
// which ends the discovery thread.
TEST(Advertisement, StartAndEnd) {
  auto bridge = std::make_shared<BridgeShared>();
  bool shut = false;
  FakeResponder* seen = nullptr;
  auto responder = start_advertisement(identity(), 17770, bridge, [&] {
    auto fake = std::make_unique<FakeResponder>();
    fake->shut = &shut;
    seen = fake.get();
    return core::Result<std::unique_ptr<mdns::MdnsResponder>>(std::move(fake));
  });
  ASSERT_TRUE(responder);
  ASSERT_EQ(seen->registered.size(), 1u);
  EXPECT_EQ(seen->registered[0].port, 17770);
  end_advertisement(std::move(responder));
  EXPECT_TRUE(shut);
}

// A test bind address or a missing bundle advertises nothing; a step that
// fails leaves the run without responder.
TEST(Advertisement, NoResponder) {
  auto bridge = std::make_shared<BridgeShared>();
  int made = 0;
  auto make = [&](bool refuse_register, bool refuse_browse) {
    return [&made, refuse_register, refuse_browse] {
      ++made;
      auto fake = std::make_unique<FakeResponder>();
      fake->refuse_register = refuse_register;
      fake->refuse_browse = refuse_browse;
      return core::Result<std::unique_ptr<mdns::MdnsResponder>>(std::move(fake));
    };
  };
  EXPECT_FALSE(start_advertisement(identity(), 17770, bridge, make(true, false)));
  EXPECT_FALSE(start_advertisement(identity(), 17770, bridge, make(false, true)));
  EXPECT_FALSE(start_advertisement(identity(), 17770, bridge, [] {
    return core::Result<std::unique_ptr<mdns::MdnsResponder>>(core::fail("no socket"));
  }));
  auto bare = identity();
  bare.bundle.reset();
  EXPECT_FALSE(start_advertisement(bare, 17770, bridge, make(false, false)));
  bridge->test_bind_address = SocketAddress{"127.0.0.1", 17770};
  EXPECT_FALSE(start_advertisement(identity(), 17770, bridge, make(false, false)));
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace browser_bridge::server
