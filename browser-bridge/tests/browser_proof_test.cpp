#include <gtest/gtest.h>

#include <cstdio>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/json/reader.hpp"
#include "test_paths/source_dir.hpp"

namespace browser_bridge::server {
namespace {

constexpr const char* bridge = "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13";
constexpr const char* epoch = "5f0e9d8c-7b6a-4594-8382-716253443526";
const std::string nonce(64, 'c');
const std::string payload = R"({"version":1,"id":"x"})";

std::string error_of(const core::Result<void>& r) { return r ? "" : r.error().message; }

// A proof that Node's WebCrypto made verifies; the same over the upper-case
// digest does not.
TEST(BrowserProof, FromWebCrypto) {
  const testing::ScratchFolder folder;
  const auto input = folder.path("input.json");
  testing::ScratchFolder::write(
      input, core::json::Value({{"payload", payload}, {"bridge", bridge}, {"epoch", epoch}, {"nonce", nonce}}).dump());
  const std::string command = "node " DIVADI_SOURCE_DIR "/browser-bridge/tests/webcrypto_proof.mjs < " + input;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << out;
  const auto answer = core::json::read(out, 10'000);
  ASSERT_TRUE(answer) << out;
  const auto key = (*answer)["public_key"].get<std::string>();
  EXPECT_EQ(error_of(verify_browser_proof(payload, key, bridge, epoch, nonce, (*answer)["proof"].get<std::string>())),
            "");
  EXPECT_EQ(error_of(verify_browser_proof(payload, key, bridge, epoch, nonce, (*answer)["upper"].get<std::string>())),
            messages::signature_wrong);
}

// Our own proofs: another nonce, another epoch or a bad key text fail.
TEST(BrowserProof, Refusals) {
  const testing::BrowserKey browser;
  const auto proof = *sign_with_bridge_key(browser.pem, browser_proof_message(payload, bridge, epoch, nonce));
  EXPECT_EQ(error_of(verify_browser_proof(payload, browser.public_key, bridge, epoch, nonce, proof)), "");
  EXPECT_EQ(error_of(verify_browser_proof(payload, browser.public_key, bridge, epoch, std::string(64, 'd'), proof)),
            messages::signature_wrong);
  EXPECT_EQ(error_of(verify_browser_proof(payload, browser.public_key, bridge, bridge, nonce, proof)),
            messages::signature_wrong);
  EXPECT_EQ(error_of(verify_browser_proof(payload, "not base64", bridge, epoch, nonce, proof)),
            messages::browser_key_invalid);
  EXPECT_EQ(error_of(verify_browser_proof(payload, browser.public_key, bridge, epoch, nonce, "x")),
            messages::signature_unreadable);
}

}  // namespace
}  // namespace browser_bridge::server
