// The client of the mixer app's onboarding link, against our own server and
// companion endpoint standing in for the mixer app in its data folder.
#include "browser-bridge/onboarding_local/client.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/onboarding_local/server.hpp"
#include "network/companion/server.hpp"
#include "network/tests/companion/environment.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::json::Value;
using network::companion::CompanionApp;

class MixerLink : public ::testing::Test {
 protected:
  // The mixer app's override names the folder of its companion entry; its
  // link file lies in its folder in the data root all the same.
  void SetUp() override {
    environment.set("MIXLANE_NATIVE_DATA", root.file("override"));
    environment.set("XDG_DATA_HOME", root.path());
    network::companion::Handlers handlers;
    handlers.wake = [] { return core::ok(); };
    auto endpoint = network::companion::start_endpoint(CompanionApp::mixlane, root.file("override"), handlers);
    ASSERT_TRUE(endpoint) << endpoint.error().message;
    companion = *endpoint;
  }
  void TearDown() override { network::companion::release_registration(companion); }

  void start_link() {
    auto started = start(
        mixer_folder, [] { return true; },
        [](const std::string& actor, const Value& request) -> core::Result<Value> {
          if (request["input"].contains("refuse")) return core::fail("Geweigerd");
          return Value{{"actor", actor}, {"op", request["op"]}};
        });
    ASSERT_TRUE(started) << started.error().message;
    link = *started;
  }

  network::test::ScratchFolder root;
  network::test::ScopedEnvironment environment;
  std::string mixer_folder = root.file("nl.divadi.mixlane");
  network::companion::CompanionRegistration companion;
  std::shared_ptr<LocalLinkServer> link;
};

TEST_F(MixerLink, RequestsReachTheMixersHandler) {
  start_link();
  EXPECT_EQ(*mixer_link_file(), mixer_folder + "/onboarding-local.json");
  const auto answer = request({{"op", "identity-change"}, {"input", Value::object()}});
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, (Value{{"actor", "native-setlist-onboarding"}, {"op", "identity-change"}}));
  EXPECT_EQ(request({{"op", "revoke"}, {"input", {{"refuse", true}}}}).error().message, "Geweigerd");
  EXPECT_EQ(request({{"op", "ping"}, {"input", Value::object()}}).error().message, messages::request_invalid);
}

TEST_F(MixerLink, GivesUpWhenTheLinkNeverAnswers) {
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(request({{"op", "identity"}, {"input", Value::object()}}).error().message, messages::mixer_not_ready);
  EXPECT_GE(std::chrono::steady_clock::now() - began, readiness_wait);
}

}  // namespace
}  // namespace browser_bridge::onboarding_local
