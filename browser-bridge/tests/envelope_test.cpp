#include "browser-bridge/onboarding/envelope.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::json::Value;
using testing::ScratchFolder;

// Checks `envelope`'s proof of `action` with the public key it carries.
std::string proof_check(const Value& envelope, std::string_view action) {
  const auto point = core::text::base64_decode(envelope["public_key"].get<std::string>());
  if (!point) return "no key";
  const std::string digest = core::crypto::sha256_hex(core::json::canonical_text(envelope["payload"]));
  const std::string message =
      signed_message(action, envelope["browser_id"].get<std::string>(), envelope["milliseconds"].get<std::uint64_t>(),
                     envelope["nonce"].get<std::string>(), digest);
  const auto checked = server::verify_signature(*point, message, envelope["proof"].get<std::string>());
  return checked ? "ok" : checked.error().message;
}

TEST(Envelope, SignedMessages) {
  using namespace std::string_literals;
  EXPECT_EQ(signed_message("poll", "id", 17, "n", "d"), "divadi-onboard-1\0poll\0id\0"s + "17\0n\0d"s);
  EXPECT_EQ(signed_message("native-login", "id", 0, "n", "d"), "divadi-native-admission-1\0login\0id\0"s + "0\0n\0d"s);
}

TEST(Envelope, CarriesTheIdentityAndAProofOverThePayload) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("");
  // Members inserted b first: the digest is of the text with a first.
  Value payload = Value::object();
  payload["b"] = 2;
  payload["a"] = "één";
  const auto first = prepare_action(folder, "request", payload);
  ASSERT_TRUE(first) << first.error().message;
  const Identity identity = *load_or_create_identity(folder);
  EXPECT_EQ((*first)["browser_id"], identity.id);
  EXPECT_EQ((*first)["payload"], payload);
  EXPECT_EQ((*first)["nonce"].get<std::string>().size(), 36u);
  EXPECT_EQ((*first)["proof"].get<std::string>().size(), 88u);
  EXPECT_EQ((*first)["public_key"].get<std::string>().size(), 88u);
  const std::string text = core::json::canonical_text(*first);
  EXPECT_TRUE(text.starts_with(R"({"browser_id":")")) << text;
  EXPECT_NE(text.find(R"(,"payload":{"a":"één","b":2},"proof":")"), std::string::npos) << text;
  EXPECT_EQ(proof_check(*first, "request"), "ok");
  EXPECT_NE(proof_check(*first, "claim"), "ok");

  const auto second = prepare_action(folder, "request", payload);
  ASSERT_TRUE(second);
  EXPECT_NE((*second)["nonce"], (*first)["nonce"]);
  EXPECT_NE((*second)["proof"], (*first)["proof"]);
  EXPECT_EQ((*second)["public_key"], (*first)["public_key"]);

  for (const std::string action : {"claim", "poll", "complete", "native-login"}) {
    const auto envelope = prepare_action(folder, action, Value::array({1, "x"}));
    ASSERT_TRUE(envelope) << action;
    EXPECT_EQ(proof_check(*envelope, action), "ok") << action;
  }
}

TEST(Envelope, RefusedActionsAndKeys) {
  const ScratchFolder scratch;
  for (const std::string action : {"status", "invite", "login", "Request", ""})
    EXPECT_EQ(prepare_action(scratch.path(""), action, Value()).error().message, messages::unknown_action) << action;
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path("")));
  for (const std::string& key :
       {std::string("not base64!"), core::text::base64_encode(std::string_view("short")), std::string("")}) {
    ScratchFolder::write(scratch.path("onboarding-key.json"), R"({"id":"x","key":")" + key + "\"}");
    EXPECT_EQ(prepare_action(scratch.path(""), "poll", Value()).error().message, messages::key_invalid) << key;
  }
}

}  // namespace
}  // namespace browser_bridge::onboarding
