/*
 * Tests how a bridge session exchanges profile snapshots for the one member its link belongs to.
 * The member is not taken from the session: a profile read stores a document in the cache under
 * folder, token and ticket, and the exchange finds the member there. The tests swap the session,
 * token, peer or profile endpoint between calls and compare the reply text. Cloud and peer write
 * to one event log, which shows whether an exchange took place.
 */
#include "app/bridge_routes/profile_snapshot.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "app/member_profile/profile_cache.hpp"
#include "app/services/bridge_link.hpp"
#include "app/tests/fakes.hpp"
#include "app/tests/verified_ticket.hpp"

namespace app::bridge_routes {
namespace {

using core::json::Value;
using testing::Events;

const std::string token = "divadi_token1_" + std::string(64, '7');

class ProfileSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "divadi-profile-snapshot-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    cloud->token = token;
    session = browser_bridge::testing::claims_for(bridge.bridge, "");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The profile read binds `member` to the link, as the web service's
  // answer would through the cache.
  void bind_on_read(const std::string& member) {
    // The lambda outlives this call, so it holds its own copy of `member`. It also records each
    // read, which lets a test count how often the endpoint was asked.
    profiles = [this, member](const std::string& data_dir, const std::string& with_token, const std::string& asked,
                              const std::string& namespace_name, const member_profile::Ticket& ticket,
                              const Value& request) -> core::Result<Value> {
      reads.push_back(asked + "|" + namespace_name + "|" + request.dump());
      const Value document{{"protocol", "divadi-member-profile-1"},
                           {"member", member},
                           {"namespace", namespace_name},
                           {"revision", 1},
                           {"data", Value::object()}};
      // This write is what binds the member. The answer below carries only a status, so the code
      // under test has to learn the name from the cache.
      member_profile::write_profile_cache(data_dir, with_token, ticket, document);
      return Value{{"status", 200}};
    };
  }
  std::string ask(const Value& body, const std::optional<browser_bridge::server::VerifiedTicket>& ticket) {
    // The services are gathered anew on each call, so a test can change the token, drop the peer
    // or replace `profiles` and the next `ask` sees it. Success and failure both come back as
    // text, which keeps each check to one comparison.
    const auto reply = profile_snapshot({folder, cloud, peer, profiles}, session, ticket, body);
    return reply ? reply->dump() : reply.error().message;
  }
  std::string ask(const Value& body) { return ask(body, bridge.verified()); }

  std::string folder;
  std::shared_ptr<Events> events = std::make_shared<Events>();
  std::shared_ptr<testing::FakeCloud> cloud = std::make_shared<testing::FakeCloud>(events);
  std::shared_ptr<testing::FakePeer> peer = std::make_shared<testing::FakePeer>(events);
  testing::TicketBridge bridge;
  browser_bridge::server::Claims session;
  std::vector<std::string> reads;
  member_profile::Endpoint profiles;
};

// The first exchange of a link reads the profile once, which binds its
// member; later exchanges find the member in the cache.
TEST_F(ProfileSnapshot, TheFirstExchangeBindsTheMember) {
  bind_on_read("Femke");
  EXPECT_EQ(ask(Value{{"snapshot", nullptr}}), R"({"member":"Femke","snapshot":null})");
  // Nothing stands before the first bar: the read goes out without a member, as none is known
  // until it has finished.
  EXPECT_EQ(reads, std::vector<std::string>{R"(|band-namespace|{"method":"GET"})"});
  // A snapshot that does name a namespace and member has to agree with the binding; this one does,
  // and the peer hands it back unchanged.
  const Value frame{{"namespace", "band-namespace"}, {"member", "Femke"}, {"patches", Value::array()}};
  EXPECT_EQ(ask(Value{{"snapshot", frame}}), Value({{"member", "Femke"}, {"snapshot", frame}}).dump());
  // Still one read after two exchanges, so the second took "Femke" from the cache.
  EXPECT_EQ(reads.size(), 1u);
  EXPECT_EQ(events->size(), 2u);
  EXPECT_EQ(events->back(), "profile exchange band-namespace Femke");
}

// The bridge's hook hands its verified ticket to the exchange.
TEST_F(ProfileSnapshot, TheBridgeLinkExchanges) {
  bind_on_read("Femke");
  AppBridgeLink link({folder, {}, peer, cloud, {}, profiles, {}});
  const auto reply = link.profile_snapshot(session, bridge.verified(), Value{{"snapshot", nullptr}});
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->dump(), R"({"member":"Femke","snapshot":null})");
  EXPECT_EQ(events->back(), "profile exchange band-namespace Femke");
  // The member is already bound by the exchange above, yet a call without a ticket is refused all
  // the same.
  EXPECT_EQ(link.profile_snapshot(session, std::nullopt, Value{{"snapshot", nullptr}}).error().message,
            "Lokaal Dovarozozirozu ontbreekt");
}

// Every refusal, each before the peer service is asked.
TEST_F(ProfileSnapshot, Refusals) {
  bind_on_read("Femke");
  const Value none{{"snapshot", nullptr}};
  // Both altered sessions are copied before `session` is overwritten below, so each differs from
  // the good one in a single field.
  auto other_browser = session;
  other_browser.browser = "00000000-0000-4000-8000-000000000000";
  auto with_member = session;
  with_member.member = "Anna";

  session = other_browser;
  EXPECT_EQ(ask(none), "Dovarozozirozu hoort niet bij deze koppeling");
  session = with_member;
  EXPECT_EQ(ask(none), "Alleen een persoonlijke Zezododa-koppeling heeft offline profieltoegang");
  // Restores a good session, so that the cases below fail for their own reason and not for the
  // session's.
  session = browser_bridge::testing::claims_for(bridge.bridge, "");
  EXPECT_EQ(ask(none, std::nullopt), "Lokaal Dovarozozirozu ontbreekt");
  EXPECT_EQ(ask(Value::object()), "Profielsnapshot ontbreekt");
  // The read binds Femke, so a snapshot that names Anna conflicts with the link even though its
  // namespace is right.
  EXPECT_EQ(ask(Value{{"snapshot", {{"namespace", "band-namespace"}, {"member", "Anna"}}}}),
            "Profielsnapshot hoort bij een andere persoonlijke gebruiker");
  cloud->token.reset();
  EXPECT_EQ(ask(none), "Online bibliotheek niet gekoppeld; profiel blijft lokaal");
  // Without its first character the token no longer starts with "divadi_token1_". A token is
  // present, so the message differs from that of an unlinked device.
  cloud->token = token.substr(1);
  EXPECT_EQ(ask(none), "Profielkoppeling ongeldig");
  // The token is whole again, which leaves the absent peer as the only reason for the last
  // refusal.
  cloud->token = token;
  EXPECT_TRUE(events->empty());

  peer.reset();
  EXPECT_EQ(ask(none), "Lokale profieluitwisseling niet beschikbaar");
}

// A link whose read binds no roster member is not exchanged for.
TEST_F(ProfileSnapshot, UnboundOrForeignMembers) {
  // The read succeeds but writes nothing to the cache. A status of 200 alone does not bind a
  // member, so the exchange stops.
  profiles = [](const auto&...) -> core::Result<Value> { return Value{{"status", 200}}; };
  EXPECT_EQ(ask(Value{{"snapshot", nullptr}}),
            "Persoonlijke Dazazozizuridadav nog niet aan deze lokale koppeling gebonden");
  // Nothing was cached by the call before, so the endpoint is asked again, and its failure text
  // reaches the caller word for word.
  profiles = [](const auto&...) -> core::Result<Value> { return core::fail("Online profielopslag niet bereikbaar"); };
  EXPECT_EQ(ask(Value{{"snapshot", nullptr}}), "Online profielopslag niet bereikbaar");
  EXPECT_TRUE(events->empty());
}

}  // namespace
}  // namespace app::bridge_routes
