/*
 * Checks the gate in front of the profile endpoint: which session grants may pass, and what
 * reaches the endpoint when one does. Fixture builds a real signed ticket and has the bridge turn
 * it into a request, ask() sends that through the gate, and RecordingProfiles takes the endpoint's
 * place and keeps its arguments. A recorder that is still null shows that the gate stopped the
 * call.
 */
#include "app/webui/member_profile.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"
#include "app/tests/verified_ticket.hpp"

namespace {

using app::testing::Events;
using app::testing::FakeCloud;
using app::webui::SessionGrant;

// Records the one request that reached it.
struct RecordingProfiles {
  core::Result<core::json::Value> operator()(const std::string& data_folder, const std::string& token,
                                             const std::string& member, const std::string& namespace_name,
                                             const app::member_profile::Ticket& ticket,
                                             const core::json::Value& request) const {
    *seen = core::json::Value{{"folder", data_folder},
                              {"token", token},
                              {"member", member},
                              {"namespace", namespace_name},
                              {"ticket", ticket ? ticket->payload : ""},
                              {"request", request}};
    return core::json::Value{{"status", 200}};
  }
  // Starts as JSON null, which stands for "not called".
  std::shared_ptr<core::json::Value> seen = std::make_shared<core::json::Value>();
};

// The one grant that passes; each refused grant in the first test differs from it in a single
// field.
const SessionGrant personal{"setlist", std::nullopt, false, "band-ns"};

struct Fixture {
  std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>(std::make_shared<Events>());
  RecordingProfiles profiles;
  app::testing::TicketBridge bridge;
  // Built by profile_request(), which uses `bridge`, so it has to be declared after it: members
  // are initialised in the order of declaration.
  browser_bridge::server::ProfileRequest request = profile_request();

  browser_bridge::server::ProfileRequest profile_request() const {
    // The ticket is really signed and goes through the bridge's own check, so the request carries
    // a verified ticket as it would from a browser. The null body does not come back: the endpoint
    // later sees a request with just its method.
    const core::json::Value body{
        {"ticket", browser_bridge::server::grant_to_json(browser_bridge::server::Grant{bridge.sign(bridge.claims())})},
        {"method", "GET"},
        {"body", nullptr}};
    const auto grant = browser_bridge::testing::claims_for(bridge.bridge, "");
    // A fixed test time is passed instead of the clock, so the result does not depend on when the
    // test runs.
    return *browser_bridge::server::handle_profile_request(bridge.identity, grant, body,
                                                           browser_bridge::testing::test_now);
  }
  core::Result<core::json::Value> ask(const SessionGrant& grant) {
    return app::webui::member_profile(grant, request, cloud, "/data", profiles);
  }
};

// Grants that are not a personal setlist link are refused before the token
// is looked at, even on a linked device.
TEST(MemberProfile, OnlyPersonalSetlistLinksPass) {
  Fixture fixture;
  // With a token present, a missing link can't be the cause of the refusals below.
  fixture.cloud->token = "t";
  // Service names are compared with case, so "Setlist" is not "setlist".
  const SessionGrant refused[] = {
      {"mix", std::nullopt, false, "band-ns"},
      {"setlist", std::nullopt, true, "band-ns"},
      {"setlist", std::string("anna"), false, "band-ns"},
      {"Setlist", std::nullopt, false, "band-ns"},
  };
  for (const auto& grant : refused) {
    const auto reply = fixture.ask(grant);
    ASSERT_FALSE(reply) << grant.service;
    EXPECT_EQ(reply.error().message, "Alleen een persoonlijke Zezododa-koppeling heeft profieltoegang");
  }
  EXPECT_TRUE(fixture.profiles.seen->is_null());
}

// A personal link reaches the endpoint with the device's token, no member,
// its namespace and its verified ticket, but only while the device is linked.
TEST(MemberProfile, APersonalLinkNeedsALinkedDevice) {
  Fixture fixture;
  // The fake cloud starts without a token, which counts as a device that is not linked.
  const auto unlinked = fixture.ask(personal);
  ASSERT_FALSE(unlinked);
  EXPECT_EQ(unlinked.error().message,
            "Online bibliotheek niet gekoppeld; persoonlijke instellingen blijven lokaal bewaard");

  fixture.cloud->token = "t0k3n";
  const auto reply = fixture.ask(personal);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply.value(), core::json::Value({{"status", 200}}));
  // The member stays empty although the ticket has claims of its own; the ticket's payload is the
  // exact text of those claims.
  EXPECT_EQ(*fixture.profiles.seen,
            core::json::Value({{"folder", "/data"},
                               {"token", "t0k3n"},
                               {"member", ""},
                               {"namespace", "band-ns"},
                               {"ticket", browser_bridge::server::local_claims_text(fixture.bridge.claims())},
                               {"request", {{"method", "GET"}}}}));

  // With no cloud object at all the gate must give a refusal too, and not follow the null pointer.
  fixture.cloud.reset();
  EXPECT_FALSE(fixture.ask(personal));
}

}  // namespace
