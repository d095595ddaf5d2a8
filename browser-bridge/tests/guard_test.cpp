#include "browser-bridge/local_http/guard.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/running_bridge.hpp"

namespace browser_bridge::local_http {
namespace {

namespace http = boost::beast::http;
using testing::test_now;

Headers request(std::initializer_list<std::string> hosts, std::initializer_list<std::string> origins = {}) {
  Headers h;
  for (const auto& v : hosts) h.insert(http::field::host, v);
  for (const auto& v : origins) h.insert(http::field::origin, v);
  return h;
}

class Guard : public ::testing::Test {
 protected:
  testing::RunningBridge running;
  std::string own_host = running.bridge.host + ":17775";

  std::string guard(const Headers& h, bool origin_required = false, std::uint64_t now = test_now) {
    auto r = guard_request(running.shared, h, origin_required, now);
    return r ? "" : r.error().message;
  }
};

// The Host rule in normal operation.
TEST_F(Guard, HostTable) {
  struct Case {
    const char* name;
    Headers headers;
    std::string_view expected;
  };
  const Case cases[] = {
      {"bridge host name", request({own_host}), ""},
      {"loopback", request({"127.0.0.1:17775"}), ""},
      {"own LAN address", request({"192.168.1.2:17775"}), ""},
      {"LAN address of no interface", request({"192.168.1.3:17775"}), messages::local_address_refused},
      {"public address of an interface", request({"8.8.4.4:17775"}), messages::local_address_refused},
      {"localhost", request({"localhost:17775"}), messages::local_address_refused},
      {"other port", request({"127.0.0.1:17776"}), messages::local_address_refused},
      {"no port", request({"127.0.0.1"}), messages::local_address_refused},
      {"no Host", request({}), messages::local_address_missing},
      {"two Hosts", request({own_host, own_host}), messages::local_address_missing},
      {"byte above 0x7e", request({"caf\xc3\xa9:17775"}), messages::local_address_invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(guard(c.headers), c.expected) << c.name;
  running.interfaces.clear();
  EXPECT_EQ(guard(request({"127.0.0.1:17775"})), messages::local_address_refused);
  running.shared.interface_addresses = [] { return std::optional<std::vector<core::text::Ipv4>>(); };
  EXPECT_EQ(guard(request({"127.0.0.1:17775"})), messages::local_address_refused);
  EXPECT_EQ(guard(request({own_host})), "");
}

// With a test bind address only the loopback form at the bound port passes.
TEST_F(Guard, TestBindAddress) {
  running.shared.test_bind_address = server::SocketAddress{"127.0.0.1", 0};
  running.shared.local_port = 40123;
  EXPECT_EQ(guard(request({"127.0.0.1:40123"})), "");
  EXPECT_EQ(guard(request({running.bridge.host + ":40123"})), messages::local_address_refused);
  EXPECT_EQ(guard(request({"127.0.0.1:17775"})), messages::local_address_refused);
  running.shared.local_port = 0;
  EXPECT_EQ(guard(request({"127.0.0.1:40123"})), messages::local_address_missing);
}

// The Origin rule, with and without origin-required.
TEST_F(Guard, OriginTable) {
  const std::string host = "127.0.0.1:17775";
  struct Case {
    const char* name;
    Headers headers;
    bool required;
    std::string_view expected;
  };
  const Case cases[] = {
      {"own origin", request({host}, {"http://" + host}), true, ""},
      {"none on status", request({host}), false, ""},
      {"none on session", request({host}), true, messages::open_local_page},
      {"trailing slash", request({host}, {"http://" + host + "/"}), true, messages::open_local_page},
      {"upper case", request({host}, {"HTTP://" + host}), true, messages::open_local_page},
      {"secure scheme", request({host}, {"https://" + host}), true, messages::open_local_page},
      {"two equal origins", request({host}, {"http://" + host, "http://" + host}), false, messages::open_local_page},
      {"other origin", request({host}, {"http://" + own_host}), false, messages::open_local_page},
  };
  for (const auto& c : cases) EXPECT_EQ(guard(c.headers, c.required), c.expected) << c.name;
}

// Each way the local web bridge is off; the bundle's end in milliseconds.
TEST_F(Guard, LocalBridgeOff) {
  const auto headers = request({own_host});
  auto& shared = running.shared;
  shared.state.lock()->identity.bundle->expires_at = 10'000'700;
  EXPECT_EQ(guard(headers, false, 10'000), messages::local_bridge_off);
  shared.state.lock()->identity.bundle->expires_at = 10'001'000;
  EXPECT_EQ(guard(headers, false, 10'000), "");
  const auto off = [&](auto change) {
    testing::RunningBridge other;
    change(other.shared);
    auto r = guard_request(other.shared, request({other.bridge.host + ":17775"}), false, test_now);
    return r ? "" : r.error().message;
  };
  EXPECT_EQ(off([](server::BridgeShared& s) { s.web_ui_present = false; }), messages::local_bridge_off);
  EXPECT_EQ(off([](server::BridgeShared& s) { s.sleeping = true; }), messages::local_bridge_off);
  EXPECT_EQ(off([](server::BridgeShared& s) { s.closed = true; }), messages::local_bridge_off);
  EXPECT_EQ(off([](server::BridgeShared& s) { s.state.lock()->enabled = false; }), messages::local_bridge_off);
  EXPECT_EQ(off([](server::BridgeShared& s) { s.state.lock()->identity.bundle.reset(); }), messages::local_bridge_off);
}

// A holder that failed leaves the state lock poisoned: the restart message.
TEST_F(Guard, PoisonedLock) {
  try {
    auto held = running.shared.state.lock();
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(guard(request({own_host})), messages::restart_bridge);
  EXPECT_EQ(local_namespace(running.shared), "divadi_local_v1");
}

// Four fixed headers, each replacing what the answer held.
TEST(SecurityHeaders, Replace) {
  Headers response;
  response.insert(http::field::cache_control, "max-age=60");
  response.insert(http::field::cache_control, "public");
  add_security_headers(response);
  EXPECT_EQ(response.count(http::field::cache_control), 1u);
  EXPECT_EQ(response[http::field::cache_control], "no-store");
  EXPECT_EQ(response["x-content-type-options"], "nosniff");
  EXPECT_EQ(response["referrer-policy"], "no-referrer");
  EXPECT_EQ(response["x-frame-options"], "DENY");
}

// Eight private addresses at most, sorted as texts; loopback and public ones never.
TEST(LanAddresses, FromAFakeList) {
  const std::vector<core::text::Ipv4> ten{{192, 168, 1, 2},  {10, 0, 0, 5},   {127, 0, 0, 1},  {8, 8, 8, 8},
                                          {192, 168, 1, 10}, {172, 16, 0, 1}, {172, 32, 0, 1}, {169, 254, 3, 4},
                                          {192, 168, 1, 2},  {10, 1, 1, 1},   {10, 2, 2, 2},   {10, 3, 3, 3},
                                          {10, 4, 4, 4},     {10, 5, 5, 5}};
  const auto list = lan_ipv4_addresses([&] { return std::optional(ten); });
  EXPECT_EQ(list, (std::vector<std::string>{"10.0.0.5", "10.1.1.1", "10.2.2.2", "10.3.3.3", "169.254.3.4", "172.16.0.1",
                                            "192.168.1.10", "192.168.1.2"}));
  EXPECT_TRUE(lan_ipv4_addresses([] { return std::optional<std::vector<core::text::Ipv4>>(); }).empty());
  core::json::Value object = {{"local_http_port", 1}};
  add_local_endpoint(object, [&] { return std::optional(ten); });
  EXPECT_EQ(object["local_http_port"], 17775);
  EXPECT_EQ(object["lan_ipv4"].size(), 8u);
}

}  // namespace
}  // namespace browser_bridge::local_http
