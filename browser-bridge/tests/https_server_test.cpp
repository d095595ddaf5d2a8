#include "browser-bridge/server/https_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/start.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "browser-bridge/tests/shell_command.hpp"
#include "core/bandhelper/tables.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::server {
namespace {

using testing::Output;
using testing::run;

std::size_t count(const std::string& text, std::string_view piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

struct HttpsServer : ::testing::Test {
  testing::LiveBridge live;
  std::uint16_t port = live.port();
  std::string host = live.bridge.host;

  std::string s_client(const std::string& options) {
    return run("openssl s_client -connect 127.0.0.1:" + std::to_string(port) + " -servername " + host +
               " -verify_hostname " + host + " -CAfile " + live.root_file + " -verify_return_error " + options)
        .text;
  }
  // curl with the band root as its only trust and the bridge host mapped to
  // loopback; the status line and headers with -i.
  Output curl(const std::string& options, const std::string& path) {
    const auto address = host + ":" + std::to_string(port);
    return run("curl -sS -i --max-time 20 --cacert " + live.root_file + " --resolve " + address + ":127.0.0.1 " +
               options + " https://" + address + path);
  }
};

// An outside TLS client verifies the leaf through the intermediate the
// server sends (the root it has itself) and gets "http/1.1" by ALPN.
TEST_F(HttpsServer, OpensslVerifiesTheChain) {
  const auto text = s_client("-alpn http/1.1 -showcerts");
  EXPECT_NE(text.find("Verify return code: 0 (ok)"), std::string::npos) << text;
  EXPECT_EQ(count(text, "-----BEGIN CERTIFICATE-----"), 2u) << text;
  EXPECT_NE(text.find("ALPN protocol: http/1.1"), std::string::npos) << text;

  const auto h2_only = s_client("-alpn h2");
  EXPECT_NE(h2_only.find("No ALPN negotiated"), std::string::npos) << h2_only;
}

// TLS 1.1 is refused even from a client willing to speak it.
TEST_F(HttpsServer, RefusesTls11) {
  const auto refused =
      run("openssl s_client -connect 127.0.0.1:" + std::to_string(port) + " -tls1_1 -cipher DEFAULT@SECLEVEL=0");
  EXPECT_NE(refused.status, 0) << refused.text;
  EXPECT_NE(refused.text.find("alert protocol version"), std::string::npos) << refused.text;
  EXPECT_NE(refused.text.find("no peer certificate available"), std::string::npos) << refused.text;
  EXPECT_NE(s_client("-tls1_2").find("Verify return code: 0 (ok)"), std::string::npos);
}

// Every suite this machine's OpenSSL can offer over TLS 1.2, the weak ones
// too: at security level 0 a client keeps none of them back.
std::vector<std::string> tls12_suites_known() {
  std::string listed = run("openssl ciphers -s -tls1_2 'ALL:COMPLEMENTOFALL:@SECLEVEL=0'").text;
  std::erase(listed, '\n');
  const auto pieces = core::bandhelper::split(listed, ':');
  return {pieces.begin(), pieces.end()};
}

// Over TLS 1.2 the suites are the AEAD ones: a client that offers nothing
// but any other suite it knows is refused -- the CBC ones of OpenSSL's
// default list, those outside it, and the ones this ECDSA key cannot serve.
TEST_F(HttpsServer, Tls12OffersOnlyAeadSuites) {
  const std::set<std::string> accepted = {"ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384",
                                          "ECDHE-ECDSA-CHACHA20-POLY1305"};
  const auto known = tls12_suites_known();
  for (const auto& named : accepted) ASSERT_NE(std::ranges::find(known, named), known.end()) << named;
  for (const char* named :
       {"ECDHE-ECDSA-AES256-SHA384", "ECDHE-ECDSA-AES256-SHA", "ECDHE-ECDSA-AES128-SHA256", "ECDHE-ECDSA-AES128-SHA"})
    ASSERT_NE(std::ranges::find(known, named), known.end()) << named;

  // One client for each suite, side by side: one after another they take
  // long on a loaded machine.
  std::vector<std::future<std::string>> texts;
  for (const auto& suite : known)
    texts.push_back(std::async(std::launch::async,
                               [this, suite] { return s_client("-tls1_2 -cipher '" + suite + ":@SECLEVEL=0'"); }));
  for (std::size_t i = 0; i < known.size(); ++i) {
    const auto& suite = known[i];
    const auto text = texts[i].get();
    if (accepted.contains(suite)) {
      EXPECT_NE(text.find("Cipher is " + suite + "\n"), std::string::npos) << suite << "\n" << text;
    } else {
      EXPECT_NE(text.find("alert handshake failure"), std::string::npos) << suite << "\n" << text;
      EXPECT_NE(text.find("Cipher is (NONE)"), std::string::npos) << suite << "\n" << text;
    }
  }
}

// The routes, an unknown path, another method, HEAD.
TEST_F(HttpsServer, Routes) {
  const auto health = curl("", "/v1/health");
  ASSERT_EQ(health.status, 0) << health.text;
  EXPECT_NE(health.text.find("HTTP/1.1 200"), std::string::npos) << health.text;
  const auto body = health.text.substr(health.text.find("\r\n\r\n") + 4);
  EXPECT_EQ(body,
            R"({"id":")" + live.bridge.id + R"(","protocol":"divadi-browser-1","ready":true,"service":"setlist"})");
  EXPECT_NE(health.text.find("Content-Type: application/json"), std::string::npos);

  const auto revoked = curl("", "/v1/revocations?ignored=1");
  EXPECT_EQ(revoked.text.substr(revoked.text.find("\r\n\r\n") + 4), R"({"revoked":[]})");

  EXPECT_NE(curl("", "/v1/nothing").text.find("HTTP/1.1 404"), std::string::npos);
  EXPECT_NE(curl("", "/").text.find("HTTP/1.1 404"), std::string::npos);
  const auto post = curl("-X POST -d x", "/v1/health");
  EXPECT_NE(post.text.find("HTTP/1.1 405"), std::string::npos) << post.text;

  const auto head = curl("-I", "/v1/health");
  EXPECT_NE(head.text.find("HTTP/1.1 200"), std::string::npos) << head.text;
  EXPECT_NE(head.text.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << head.text;
  EXPECT_EQ(head.text.substr(head.text.find("\r\n\r\n") + 4), "");
}

// Raising the run's stop signal ends the run; the thread starts a new one,
// with a new run id, by itself.
TEST_F(HttpsServer, StopStartsANewRun) {
  auto& shared = live.shared();
  const auto first = *shared.run_id.lock();
  ASSERT_TRUE(notify_stop(shared.server_stop));
  ASSERT_TRUE(platform::test::eventually([&] { return *shared.run_id.lock() != first && shared.server_port != 0; }));
  port = static_cast<std::uint16_t>(shared.server_port);  // a new free port for the new run
  EXPECT_NE(curl("", "/v1/health").text.find("HTTP/1.1 200"), std::string::npos);
}

// Falling asleep pauses browser access, takes a new run id and closes the
// port; waking lifts the pause of the switched-on bridge and serves again
// by itself.
TEST_F(HttpsServer, SleepClosesThePortUntilWaking) {
  auto& shared = live.shared();
  const auto first = *shared.run_id.lock();
  set_bridge_sleeping(shared, true);
  EXPECT_TRUE(shared.sleeping);
  EXPECT_NE(*shared.run_id.lock(), first);
  EXPECT_EQ(live.hooks->paused.back(), true);
  ASSERT_TRUE(platform::test::eventually([&] { return shared.server_port == 0; }));
  EXPECT_NE(curl("", "/v1/health").status, 0);

  const auto paused_calls = live.hooks->paused.size();
  set_bridge_sleeping(shared, false);
  EXPECT_FALSE(shared.sleeping);
  EXPECT_EQ(live.hooks->paused.size(), paused_calls + 1);
  EXPECT_EQ(live.hooks->paused.back(), false);
  ASSERT_TRUE(platform::test::eventually([&] { return shared.server_port != 0; }));
  port = static_cast<std::uint16_t>(shared.server_port);
  EXPECT_NE(curl("", "/v1/health").text.find("HTTP/1.1 200"), std::string::npos);
}

// A switched-off bridge closes its port at the next run.
TEST_F(HttpsServer, SwitchedOffServesNothing) {
  auto& shared = live.shared();
  shared.state.lock()->enabled = false;
  ASSERT_TRUE(notify_stop(shared.server_stop));
  EXPECT_TRUE(platform::test::eventually([&] { return shared.server_port == 0; }));
  EXPECT_NE(curl("", "/v1/health").status, 0);
}

// A port another socket holds gives the bridge's message; the run starts
// by itself once the port is free.
TEST(HttpsServerPort, TakenPortIsReported) {
  testing::LiveBridge first;
  const auto port = first.port();
  testing::LiveBridge second(SocketAddress{"127.0.0.1", port});
  EXPECT_TRUE(platform::test::eventually([&] { return *second.shared().server_error.lock() == messages::port_taken; }));
  first.guard.reset();
  EXPECT_TRUE(platform::test::eventually([&] { return second.shared().server_port == port; }));
}

TEST(HttpsServerPort, ServicePorts) {
  EXPECT_EQ(service_port("mix"), 17772);
  for (const char* other : {"setlist", "Mix", "mixer", ""}) EXPECT_EQ(service_port(other), 17770) << other;
}

}  // namespace
}  // namespace browser_bridge::server
