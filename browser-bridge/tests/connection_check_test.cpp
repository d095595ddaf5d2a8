#include "browser-bridge/server/connection_check.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/tickets.hpp"
#include "browser-bridge/tests/running_bridge.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

class ConnectionCheck : public ::testing::Test {
 protected:
  testing::RunningBridge running;
  BridgeShared& bridge = running.shared;
  Claims claims = testing::claims_for(running.bridge, "key");

  std::string check(const std::optional<std::string>& key = std::nullopt, std::uint64_t now = test_now) {
    auto r = check_web_connection(bridge, claims, key, now);
    return r ? "" : r.error().message;
  }
};

// What stops a LAN browser's connection, in turn.
TEST_F(ConnectionCheck, LanTable) {
  const auto stopped = std::string(messages::connection_stopped);
  EXPECT_EQ(check(), "");
  EXPECT_EQ(check(std::nullopt, claims.expires), stopped);
  EXPECT_EQ(check(std::nullopt, claims.expires - 1), "");
  bridge.state.lock()->revoked.push_back({claims.id, "11111111-2222-4333-8444-555555555555", test_now, "", "", ""});
  EXPECT_EQ(check(), "");
  bridge.state.lock()->revoked.push_back({claims.id, claims.issuer, test_now, "", "", ""});
  EXPECT_EQ(check(), stopped);
  bridge.state.lock()->revoked.clear();
  bridge.state.lock()->identity.bundle->expires_at = 1000;
  EXPECT_EQ(check(), "");  // an ended bundle does not stop a LAN browser
  bridge.sleeping = true;
  EXPECT_EQ(check(), stopped);
  bridge.sleeping = false;
  bridge.state.lock()->enabled = false;
  EXPECT_EQ(check(), stopped);
  bridge.state.lock()->enabled = true;
  bridge.closed = true;
  EXPECT_EQ(check(), stopped);
}

// A local session stops once logged out, replaced by another ticket, or
// when the bundle ends.
TEST_F(ConnectionCheck, LocalSession) {
  const auto ticket = running.ticket();
  const auto cookie = *local_http::open_session(bridge, ticket, test_now);
  const local_http::Headers headers = [&] {
    local_http::Headers h;
    h.insert(boost::beast::http::field::cookie, cookie.substr(0, cookie.find(';')));
    return h;
  }();
  const auto session = *local_http::authenticate_session(bridge, headers, test_now);
  claims = *verify_local_access(ticket, bridge.state.lock()->identity, test_now);
  EXPECT_EQ(check(session.key), "");
  EXPECT_EQ(check(session.key, (test_now + 30 * 86'400)), messages::connection_stopped);
  auto newer = testing::local_claims_for(running.bridge);
  newer.id = "99999999-2222-4333-8444-555555555555";
  ASSERT_TRUE(local_http::open_session(bridge, running.ticket(newer), test_now));
  EXPECT_EQ(check(session.key), messages::connection_stopped);
  const auto newer_cookie = *local_http::open_session(bridge, running.ticket(newer), test_now);
  local_http::Headers h;
  h.insert(boost::beast::http::field::cookie, newer_cookie.substr(0, newer_cookie.find(';')));
  const auto newer_session = *local_http::authenticate_session(bridge, h, test_now);
  claims.id = newer.id;
  EXPECT_EQ(check(newer_session.key), "");
  ASSERT_TRUE(local_http::end_session(bridge, h, test_now));
  EXPECT_EQ(check(newer_session.key), messages::connection_stopped);
}

}  // namespace
}  // namespace browser_bridge::server
