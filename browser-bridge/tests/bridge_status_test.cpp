#include "browser-bridge/server/bridge_status.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "browser-bridge/constants.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/pairing.hpp"
#include "browser-bridge/server/signatures.hpp"
#include "browser-bridge/server/status_messages.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/running_bridge.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "browser-bridge/tests/valid_bundle.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/reader.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;
using testing::test_now;

const std::string grant_id = "6f1c2e4a-9b3d-4c5e-8f7a-1b2c3d4e5f60";

// A running bridge with fake hooks, a test clock, stop signals installed in
// both slots and one issued grant, saved to its file.
struct StatusBridge : testing::RunningBridge {
  std::shared_ptr<testing::FakeHooks> hooks = std::make_shared<testing::FakeHooks>();
  StopSlot local_stop = std::make_shared<platform::StopDescriptor>();
  StopSlot server_stop = std::make_shared<platform::StopDescriptor>();

  StatusBridge() {
    shared.hooks = hooks;
    shared.clock = [] { return static_cast<std::uint64_t>(test_now); };
    *shared.local_stop.lock() = local_stop;
    *shared.server_stop.lock() = server_stop;
    auto copy = config();
    copy.issued[grant_id] = Issued{testing::browser_id, "Telefoon", std::nullopt, test_now + 86'400};
    EXPECT_TRUE(save_config(shared.path, copy, test_now));
    *shared.state.lock() = copy;
  }
  core::Result<Value> call(std::string_view path, const Value& body = Value::object()) {
    return bridge_status(shared, path, body);
  }
  std::string refusal(std::string_view path, const Value& body = Value::object()) {
    const auto answer = call(path, body);
    return answer ? "answered" : answer.error().message;
  }
  void drop_bundle() {
    auto held = shared.state.lock();
    held->identity.bundle.reset();
  }
};

// The status with a bundle, ports and a test bind address; its devices.
TEST(BridgeStatus, Status) {
  StatusBridge b;
  b.shared.test_bind_address = SocketAddress{"127.0.0.1", 18000};
  b.shared.connections = 2;
  const auto status = b.call("bridge/status");
  ASSERT_TRUE(status) << status.error().message;
  const auto bundle = *b.config().identity.bundle;
  EXPECT_EQ((*status)["ready"], true);
  EXPECT_EQ((*status)["port"], 17770);
  EXPECT_EQ((*status)["clients"], 2);
  EXPECT_EQ((*status)["host"], b.bridge.id + ".setlist.divadi.local");
  EXPECT_EQ((*status)["expires_at"], bundle.expires_at);
  EXPECT_EQ((*status)["root_hash"], bundle.root_hash);
  EXPECT_EQ((*status)["role"], "library");
  EXPECT_EQ((*status)["local_ipv4"], (Value{"192.168.1.2"}));
  EXPECT_EQ((*status)["local_url"], "http://127.0.0.1:17775/");
  EXPECT_EQ((*status)["error"], "");
  EXPECT_FALSE(status->contains("local_error"));
  EXPECT_EQ((*status)["devices"], (Value::array({{{"id", grant_id},
                                                  {"name", "Telefoon"},
                                                  {"member", nullptr},
                                                  {"expires", test_now + 86'400},
                                                  {"revoked", false}}})));
  b.shared.sessions.lock()->failure = "Lokale websessies beschadigd; origineel bewaard";
  EXPECT_EQ((*b.call("bridge/status"))["local_error"], "Lokale websessies beschadigd; origineel bewaard");
}

// Asleep: not ready and no local address, though both servers have ports.
// Without a bundle: nulls, not ready, no pairing, no withdrawal.
TEST(BridgeStatus, SleepingAndWithoutBundle) {
  StatusBridge b;
  b.shared.sleeping = true;
  const auto asleep = b.call("bridge/status");
  EXPECT_EQ((*asleep)["ready"], false);
  EXPECT_FALSE(asleep->contains("local_port"));
  EXPECT_FALSE(asleep->contains("local_url"));

  b.shared.sleeping = false;
  b.drop_bundle();
  const auto bare = b.call("bridge/status");
  for (const char* key : {"expires_at", "profile_url", "root_hash", "role"}) EXPECT_EQ((*bare)[key], nullptr) << key;
  EXPECT_EQ((*bare)["ready"], false);
  EXPECT_EQ(b.refusal("bridge/pair"), messages::link_online_first);
  EXPECT_EQ(b.refusal("bridge/revoke", {{"id", grant_id}}), messages::bridge_not_ready);
  EXPECT_EQ(b.refusal("bridge/Status"), messages::unknown_bridge_function);
}

// A grant is withdrawn once, with a revocation signed by the bridge's key;
// the device stays listed; the app forgets the grant at each call.
TEST(BridgeStatus, Revoke) {
  StatusBridge b;
  EXPECT_EQ(b.refusal("bridge/revoke", {{"id", 5}}), messages::link_missing);
  EXPECT_EQ(b.refusal("bridge/revoke", {{"id", "onbekend"}}), messages::unknown_link);
  for (int i = 0; i < 2; ++i) {
    const auto status = b.call("bridge/revoke", {{"id", grant_id}});
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ((*status)["devices"][0]["revoked"], true);
  }
  const auto config = b.config();
  ASSERT_EQ(config.revoked.size(), 1u);
  const auto& r = config.revoked[0];
  EXPECT_EQ(r.id, grant_id);
  EXPECT_EQ(r.issuer, b.bridge.id);
  EXPECT_EQ(r.at, static_cast<std::uint64_t>(test_now));
  EXPECT_EQ(r.certificate, config.identity.bundle->certificate);
  const auto message = signed_message(revocation_tag, {b.bridge.id, grant_id, std::to_string(test_now)});
  EXPECT_TRUE(verify_signature(b.bridge.point, message, r.signature));
  EXPECT_EQ(*config_from_text(testing::ScratchFolder::read(b.shared.path)), config);
  EXPECT_EQ(b.hooks->forgotten.size(), 2u);
}

// Switching: a bool only; off pauses the app and stops both servers; a
// failed save changes nothing.
TEST(BridgeStatus, Enable) {
  StatusBridge b;
  const auto before = testing::ScratchFolder::read(b.shared.path);
  for (const Value& body : {Value{{"enabled", "false"}}, Value::object(), Value("uit")})
    EXPECT_EQ(b.refusal("bridge/enable", body), messages::choose_on_or_off);
  EXPECT_EQ(testing::ScratchFolder::read(b.shared.path), before);
  const auto off = b.call("bridge/enable", {{"enabled", false}});
  ASSERT_TRUE(off) << off.error().message;
  EXPECT_EQ((*off)["enabled"], false);
  EXPECT_FALSE(off->contains("local_url"));
  EXPECT_FALSE(config_from_text(testing::ScratchFolder::read(b.shared.path))->enabled);
  EXPECT_EQ(b.hooks->paused, (std::vector<bool>{true}));
  EXPECT_TRUE(b.local_stop->raised());
  EXPECT_TRUE(b.server_stop->raised());
  b.shared.sleeping = true;
  ASSERT_TRUE(b.call("bridge/enable", {{"enabled", true}}));
  EXPECT_EQ(b.hooks->paused, (std::vector<bool>{true, true}));

  std::ofstream(b.folder.path("plain")) << "x";
  b.shared.path = b.folder.path("plain/browser-bridge.json");
  EXPECT_FALSE(b.call("bridge/enable", {{"enabled", false}}));
  EXPECT_TRUE(b.config().enabled);
}

// Pairing: a new code replaces the last; the link carries the eight
// payload values; refusals leave the slot as it was.
TEST(BridgeStatus, Pair) {
  StatusBridge b;
  const auto first = b.call("bridge/pair", {{"writable", "ja"}});
  ASSERT_TRUE(first) << first.error().message;
  const auto second = b.call("bridge/pair", Value::object());
  ASSERT_TRUE(second);
  const auto url = (*second)["url"].get<std::string>();
  const std::string prefix = "https://divadi.nl/apps/zezododa/#koppelen=";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  const auto payload_text = core::text::base64_decode(url.substr(prefix.size()), core::text::Base64::url);
  ASSERT_TRUE(payload_text);
  const std::string text(payload_text->begin(), payload_text->end());
  const auto payload = core::json::read(text, text.size());
  ASSERT_TRUE(payload) << text;
  const auto bundle = *b.config().identity.bundle;
  const auto code = (*payload)[6].get<std::string>();
  EXPECT_EQ(*payload,
            (Value{2, "setlist", b.bridge.id, 17770, bundle.root_hash, bundle.namespace_, code, test_now + 600}));
  EXPECT_EQ(code.size(), 64u);
  EXPECT_EQ(code[12], '4');
  EXPECT_EQ(code[44], '4');
  const auto pending = *b.shared.pairing.lock();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->code_hash, core::crypto::sha256_hex(code));
  EXPECT_TRUE(pending->writable);
  EXPECT_EQ(pending->expires, static_cast<std::uint64_t>(test_now + 600));
  EXPECT_EQ((*second)["expires"], test_now + 600);
  EXPECT_EQ((*second)["member"], nullptr);
  EXPECT_TRUE((*second)["qr"].get<std::string>().starts_with("<?xml"));
  ASSERT_TRUE(b.call("bridge/pair", {{"writable", false}}));
  EXPECT_FALSE(b.shared.pairing.lock()->value().writable);

  const auto kept = b.shared.pairing.lock()->value().code_hash;
  EXPECT_EQ(b.refusal("bridge/pair", {{"member", "Bas"}}), messages::choose_setlist_link);
  b.shared.server_port = 0;
  EXPECT_EQ(b.refusal("bridge/pair"), messages::bridge_still_starting);
  b.shared.server_port = 17770;
  {
    auto held = b.shared.state.lock();
    for (int i = 0; i < 127; ++i) held->issued["grant-" + std::to_string(i)] = Issued{};
  }
  EXPECT_EQ(b.refusal("bridge/pair"), messages::at_most_128_links);
  EXPECT_EQ(b.shared.pairing.lock()->value().code_hash, kept);
}

// A camera reads the pairing picture as the link itself: the SVG rasterised
// by rsvg-convert and read by zbarimg.
TEST(BridgeStatus, PairingPictureReadsBack) {
  if (std::system("command -v rsvg-convert >/dev/null && command -v zbarimg >/dev/null") != 0)
    GTEST_SKIP() << "rsvg-convert or zbarimg missing";
  StatusBridge b;
  const auto pairing = b.call("bridge/pair");
  ASSERT_TRUE(pairing) << pairing.error().message;
  const auto svg = b.folder.path("pair.svg");
  const auto png = b.folder.path("pair.png");
  std::ofstream(svg) << (*pairing)["qr"].get<std::string>();
  ASSERT_EQ(std::system(("rsvg-convert -o " + png + " " + svg).c_str()), 0);
  std::FILE* reader = ::popen(("zbarimg --raw -q " + png).c_str(), "r");
  ASSERT_NE(reader, nullptr);
  std::string read;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, reader)) > 0;) read.append(buffer, n);
  EXPECT_EQ(::pclose(reader), 0);
  EXPECT_EQ(read, (*pairing)["url"].get<std::string>() + "\n");
}

// The certificate request data, with the local endpoint while there is a
// web interface.
TEST(BridgeStatus, CertificateRequest) {
  StatusBridge b;
  const auto request = b.call("bridge/certificate-request");
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ((*request)["id"], b.bridge.id);
  EXPECT_EQ((*request)["role"], "library");
  EXPECT_TRUE((*request)["csr"].get<std::string>().starts_with("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ((*request)["local_http_port"], 17775);
  b.shared.web_ui_present = false;
  b.drop_bundle();
  const auto bare = b.call("bridge/certificate-request");
  EXPECT_FALSE(bare->contains("role"));
  EXPECT_FALSE(bare->contains("local_http_port"));
}

// A bundle installs from its object (other members ignored); refusals
// leave the file as it was; an install restarts both servers.
TEST(BridgeStatus, InstallCertificate) {
  StatusBridge b;
  b.drop_bundle();
  const auto before = testing::ScratchFolder::read(b.shared.path);
  EXPECT_EQ(b.refusal("bridge/install-certificate", Value("bundel")), messages::certificate_invalid);
  auto foreign = testing::bundle_for(b.band, b.band.issue());
  EXPECT_EQ(b.refusal("bridge/install-certificate", server::bundle_value(foreign)), messages::not_own_certificate);
  EXPECT_EQ(testing::ScratchFolder::read(b.shared.path), before);
  EXPECT_FALSE(b.local_stop->raised());

  const auto bundle = testing::bundle_for(b.band, b.bridge);
  auto body = server::bundle_value(bundle);
  body["extra"] = true;
  const auto status = b.call("bridge/install-certificate", body);
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ((*status)["root_hash"], bundle.root_hash);
  EXPECT_EQ(b.config().identity.bundle, bundle);
  EXPECT_EQ(config_from_text(testing::ScratchFolder::read(b.shared.path))->identity.bundle, bundle);
  EXPECT_TRUE(b.local_stop->raised());
  EXPECT_TRUE(b.server_stop->raised());
}

}  // namespace
}  // namespace browser_bridge::server
