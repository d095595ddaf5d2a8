// The onboarding service client against a loopback stand-in of the web
// service (tests/onboarding_service_stand_in.py), which checks each signed
// envelope with python3-cryptography and answers as the body asks.
#include "browser-bridge/onboarding/service_client.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "network/tests/loopback.hpp"
#include "test_paths/source_dir.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::json::Value;

const std::string stand_in_script = DIVADI_SOURCE_DIR "/browser-bridge/tests/onboarding_service_stand_in.py";

class OnboardingService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(port, 0);
    network::test::point_service_at(environment, port);
    // The environment's proxies play no part.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      environment.set(name, "http://127.0.0.1:9");
  }

  std::string verdict(const core::Result<Value>& reply) { return reply ? "ok" : reply.error().message; }
  Value seen() { return stand_in.json_line(); }

  // Declared before `port`, whose initializer reads this process's first line; members are
  // initialized in declaration order.
  network::test::Child stand_in{{"/usr/bin/python3", stand_in_script, network::test::certificate_folder()}};
  std::uint16_t port = static_cast<std::uint16_t>(std::stoi(stand_in.line().value_or("0")));
  network::test::ScopedEnvironment environment;
  testing::ScratchFolder scratch;
};

TEST_F(OnboardingService, RepliesBecomeValuesOrMessages) {
  // The sizes 262144 and 262145 sit on both sides of the reply limit. A reply cut off partway is
  // told apart from one that never began.
  const std::pair<std::string, std::string> cases[] = {
      {"echo", "ok"},
      {"404", std::string(messages::signup_unavailable)},
      {"500-error", "Bezet"},
      {"500-text", std::string(messages::service_unavailable)},
      {"200-text", std::string(messages::service_unavailable)},
      {"302", "Elders"},
      {"size-262144", "ok"},
      {"size-262145", std::string(messages::reply_too_large)},
      {"cut", std::string(messages::reply_interrupted)},
      {"head-cut", std::string(messages::reply_interrupted)},
      // Taken and never answered: no reply came, so none was cut off.
      {"close", std::string(messages::needs_internet)},
  };
  for (const auto& [reply, expected] : cases) {
    EXPECT_EQ(verdict(call_onboarding_service("status", std::nullopt, {{"reply", reply}})), expected) << reply;
    // Read even where the call failed, as the request itself still arrived; this also keeps the
    // lines paired with the cases.
    const Value request = seen();
    EXPECT_EQ(request["path"], "/api/bandapp/v1/onboarding/status") << reply;
    EXPECT_EQ(request["authorization"], nullptr) << reply;
    EXPECT_EQ(request["content_type"], "application/json") << reply;
  }
}

TEST_F(OnboardingService, SendsTheTokenAndTheBodyAsGiven) {
  // Keys out of order and a non-ASCII letter must come back unchanged in value.
  const Value body = {{"reply", "echo"}, {"z", 1}, {"a", Value::array({"é"})}};
  const auto reply = call_onboarding_service("cleanup-preview", std::string("tok-1"), body);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(*reply, body);
  const Value request = seen();
  EXPECT_EQ(request["path"], "/api/bandapp/v1/onboarding/cleanup-preview");
  EXPECT_EQ(request["authorization"], "Bearer tok-1");
  // A direct call sends the body bare, without the signed envelope that `run_action` adds.
  EXPECT_EQ(request["envelope"], nullptr);
}

// {"pad":"...","reply":"echo"} is 25 bytes around the padding.
TEST_F(OnboardingService, BodyLimitAndUnknownActionsSendNothing) {
  // Fills the body to the limit exactly: the 25 bytes are 8 before the padding and 17 after it.
  const std::string pad(max_request_body_bytes - 25, 'p');
  EXPECT_EQ(verdict(call_onboarding_service("log", std::nullopt, {{"pad", pad}, {"reply", "echo"}})), "ok");
  EXPECT_EQ(seen()["body_size"], max_request_body_bytes);
  // One byte more is refused with the same message as an unknown action, before anything is sent.
  EXPECT_EQ(call_onboarding_service("log", std::nullopt, {{"pad", pad + "p"}, {"reply", "echo"}}).error().message,
            messages::unknown_action);
  // Names must match exactly: an unknown word, a capital, a path and the empty string all fail.
  for (const std::string action : {"login", "Status", "onboarding/status", ""})
    EXPECT_EQ(call_onboarding_service(action, std::nullopt, Value::object()).error().message, messages::unknown_action)
        << action;
  // `status` is known to `call_onboarding_service` but is no signed action, so `run_action` turns
  // it down.
  EXPECT_EQ(run_action(scratch.path(""), "status", Value::object()).error().message, messages::unknown_action);
  // The next request the stand-in sees is this one.
  ASSERT_TRUE(call_onboarding_service("detail", std::nullopt, {{"reply", "echo"}}));
  // Had a refused call been sent, its line would come first and name another path.
  EXPECT_EQ(seen()["path"], "/api/bandapp/v1/onboarding/detail");
}

TEST_F(OnboardingService, SignedActionsCarryAnEnvelopeTheServiceAccepts) {
  // `native-login` is the one signed action here whose path lies outside `onboarding/`.
  const std::pair<std::string, std::string> paths[] = {
      {"request", "/api/bandapp/v1/onboarding/request"}, {"claim", "/api/bandapp/v1/onboarding/claim"},
      {"poll", "/api/bandapp/v1/onboarding/poll"},       {"complete", "/api/bandapp/v1/onboarding/complete"},
      {"native-login", "/api/bandapp/v1/native/login"},
  };
  for (const auto& [action, path] : paths) {
    const Value payload = {{"reply", "echo"}, {"name", "Nieuw DIVADI-toestel"}, {"version", "0.9.56"}};
    const auto reply = run_action(scratch.path("data"), action, payload);
    ASSERT_TRUE(reply) << action << ": " << reply.error().message;
    // The echoed body is the envelope itself, so the payload sits one level down.
    EXPECT_EQ((*reply)["payload"], payload) << action;
    const Value request = seen();
    EXPECT_EQ(request["path"], path) << action;
    EXPECT_EQ(request["envelope"], "ok") << action;
    EXPECT_EQ(request["authorization"], nullptr) << action;
  }
}

TEST(OnboardingServiceOffline, NoConnectionOrNoAnswer) {
  network::test::ScopedEnvironment environment;
  // Listening first yields a real port; closing it leaves nothing there, so the connection is
  // refused.
  auto [listener, port] = network::test::listen_on_loopback();
  listener.close();
  network::test::point_service_at(environment, port);
  EXPECT_EQ(call_onboarding_service("status", std::nullopt, Value::object()).error().message, messages::needs_internet);
}

// A service that takes the request and never answers is given up after
// the exchange's 20 s.
TEST(OnboardingServiceOffline, AStalledReplyIsGivenUp) {
  network::test::Child stand_in{{"/usr/bin/python3", stand_in_script, network::test::certificate_folder()}};
  const auto port = static_cast<std::uint16_t>(std::stoi(stand_in.line().value_or("0")));
  network::test::ScopedEnvironment environment;
  network::test::point_service_at(environment, port);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(call_onboarding_service("status", std::nullopt, {{"reply", "stall"}}).error().message,
            messages::needs_internet);
  // The bound leaves 9 s over the limit, and would catch a second full attempt, which would take
  // about 40 s.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(29));
}

}  // namespace
}  // namespace browser_bridge::onboarding
