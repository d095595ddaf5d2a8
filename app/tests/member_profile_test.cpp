#include "app/webui/member_profile.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"

namespace {

using app::testing::Events;
using app::testing::FakeCloud;
using app::webui::SessionGrant;

// Records the one request that reached it.
class RecordingProfiles final : public app::MemberProfiles {
 public:
  core::Result<core::json::Value> handle_member_profile(const std::string& data_folder, const std::string& token,
                                                        bool via_bridge, const std::string& identity,
                                                        const core::json::Value& request,
                                                        const core::json::Value&) override {
    seen = core::json::Value{{"folder", data_folder},
                             {"token", token},
                             {"via_bridge", via_bridge},
                             {"identity", identity},
                             {"request", request}};
    return core::json::Value{{"status", 200}};
  }
  core::json::Value seen;
};

const SessionGrant personal{"setlist", std::nullopt, false, "band-ns"};

struct Fixture {
  std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>(std::make_shared<Events>());
  RecordingProfiles profiles;

  core::Result<core::json::Value> ask(const SessionGrant& grant) {
    return app::webui::member_profile(grant, core::json::Value{{"method", "GET"}}, core::json::Value::object(), cloud,
                                      "/data", profiles);
  }
};

// Grants that are not a personal setlist link are refused before the token
// is looked at, even on a linked device.
TEST(MemberProfile, OnlyPersonalSetlistLinksPass) {
  Fixture fixture;
  fixture.cloud->token = "t";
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
  EXPECT_TRUE(fixture.profiles.seen.is_null());
}

// A personal link reaches the endpoint with the device's token, the bridge
// mark and its namespace, but only while the device is linked.
TEST(MemberProfile, APersonalLinkNeedsALinkedDevice) {
  Fixture fixture;
  const auto unlinked = fixture.ask(personal);
  ASSERT_FALSE(unlinked);
  EXPECT_EQ(unlinked.error().message,
            "Online bibliotheek niet gekoppeld; persoonlijke instellingen blijven lokaal bewaard");

  fixture.cloud->token = "t0k3n";
  const auto reply = fixture.ask(personal);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply.value(), core::json::Value({{"status", 200}}));
  EXPECT_EQ(fixture.profiles.seen, core::json::Value({{"folder", "/data"},
                                                      {"token", "t0k3n"},
                                                      {"via_bridge", true},
                                                      {"identity", "band-ns"},
                                                      {"request", {{"method", "GET"}}}}));

  fixture.cloud.reset();
  EXPECT_FALSE(fixture.ask(personal));
}

}  // namespace
