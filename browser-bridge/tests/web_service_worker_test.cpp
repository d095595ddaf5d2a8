/*
 * Runs certificate renewal against a local Python process that plays the web service, and checks
 * what is left behind in the shared state, the config file, the error text and the stop
 * descriptor. A test first starts an Endpoint with one fixed answer; renew() then points the
 * client at that endpoint's port through environment variables and returns the error message, or
 * an empty text. An accepted bundle must change state and file together, while a refused one may
 * change only the error text.
 */
#include "browser-bridge/server/web_service_worker.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "browser-bridge/tests/valid_bundle.hpp"
#include "core/json/canonical.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "test_paths/source_dir.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

const std::string stand_in_script = DIVADI_SOURCE_DIR "/browser-bridge/tests/certificate_stand_in.py";

// The certificate endpoint answering `status` and `body` to every request.
struct Endpoint {
  // Declared before the child and so destroyed after it: the folder with the answer is there for
  // as long as the child object lives.
  testing::ScratchFolder folder;
  std::optional<network::test::Child> child;
  std::uint16_t port = 0;

  Endpoint(int status, const std::string& body) {
    // Written before the child starts, so the path it receives already leads to the body.
    testing::ScratchFolder::write(folder.path("answer"), body);
    child.emplace(std::vector<std::string>{"/usr/bin/python3", stand_in_script, network::test::certificate_folder(),
                                           std::to_string(status), folder.path("answer")});
    // The child's first line is its port, so reading it also waits until the port is known.
    // Without a line the port becomes 0 and the renewal fails to connect.
    port = static_cast<std::uint16_t>(std::stoi(child->line().value_or("0")));
  }
};

struct Renewal : ::testing::Test {
  testing::TestBand band;
  testing::TestBridge bridge = band.issue();
  testing::ScratchFolder folder;
  BridgeShared shared;
  WebServiceMemory memory;
  network::test::ScopedEnvironment environment;
  std::shared_ptr<platform::StopDescriptor> stop = std::make_shared<platform::StopDescriptor>();

  // Starts without a bundle, with an old error text and with a stop descriptor not yet raised, so
  // that storing, clearing and stopping each show as a change.
  Renewal() {
    shared.path = folder.path("browser-bridge.json");
    shared.hooks = std::make_shared<testing::FakeHooks>();
    shared.clock = [] { return std::uint64_t(test_now); };
    *shared.state.lock() = Config{testing::bare_identity(bridge)};
    *shared.server_error.lock() = "eerdere fout";
    *shared.server_stop.lock() = stop;
  }

  // Sets the address on every call, because a test may start several endpoints in turn, each with
  // its own port.
  std::string renew(const Endpoint& endpoint) {
    environment.set("DIVADI_SHOW_HEADLESS", "1");
    environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + std::to_string(endpoint.port));
    environment.set("DIVADI_SERVICE_TEST_CA", network::test::certificate_folder() + "/ca.pem");
    // The lock ends with this statement. Renewal works from the copy and must be able to lock the
    // state itself when it stores the bundle.
    const auto copy = *shared.state.lock();
    auto r = renew_certificate(shared, WebService{}, copy, {"geheim-token", "library"}, memory);
    return r ? "" : r.error().message;
  }
  std::string error() { return *shared.server_error.lock(); }
  // Makes a bundle text of exactly `size` bytes. The empty padding is measured first, with its
  // name and quotes, and each 'p' then adds one byte: a bare text of 4,000 bytes needs 28,768 of
  // them to reach 32,768. `size` must not be below the bare length, or the unsigned subtraction
  // wraps.
  std::string bundle_text(std::size_t size) {
    auto value = server::bundle_value(testing::bundle_for(band, bridge));
    value["padding"] = "";
    const auto bare = core::json::canonical_text(value).size();
    value["padding"] = std::string(size - bare, 'p');
    return core::json::canonical_text(value);
  }
};

// A 201 with a good bundle is stored: the request carried the token and the
// bridge's certificate request, the error text is emptied and the serving
// run told to start again with the new certificate.
TEST_F(Renewal, AcceptedBundleIsStored) {
  Endpoint endpoint(201, core::json::canonical_text(server::bundle_value(testing::bundle_for(band, bridge))));
  EXPECT_EQ(renew(endpoint), "");
  const auto request = endpoint.child->json_line();
  EXPECT_EQ(request["path"], "/api/bandapp/v1/browser/certificate");
  EXPECT_EQ(request["authorization"], "Bearer geheim-token");
  EXPECT_EQ(request["content_type"], "application/json");
  // The recorded body is itself JSON text inside the JSON line, so it is parsed a second time.
  const auto body = *core::json::read(request["body"].get<std::string>(), 1 << 20);
  EXPECT_EQ(body["id"], bridge.id);
  EXPECT_EQ(body["role"], "library");
  EXPECT_EQ(body["service"], "setlist");
  EXPECT_TRUE(body["csr"].get<std::string>().starts_with("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ(shared.state.lock()->identity.bundle, testing::bundle_for(band, bridge));
  // Read back from disk, so that the file is checked apart from the state in memory.
  EXPECT_EQ(config_from_text(testing::ScratchFolder::read(shared.path))->identity.bundle,
            testing::bundle_for(band, bridge));
  EXPECT_EQ(error(), "");
  EXPECT_TRUE(stop->raised());
}

// What the service answers that is not a bundle to keep becomes the error
// text, and nothing is stored.
TEST_F(Renewal, RefusedAnswers) {
  auto no_profile = server::bundle_value(testing::bundle_for(band, bridge));
  no_profile.erase("profile_url");
  // Each row holds the status and body to answer with, then the message expected. The second body
  // is one byte over the limit of 32,768.
  const std::pair<std::pair<int, std::string>, std::string> cases[] = {
      {{503, "{}"}, "Online brugcertificaat nog niet beschikbaar (HTTP 503)"},
      {{200, bundle_text(32'769)}, std::string(messages::certificate_too_large)},
      {{200, core::json::canonical_text(no_profile)}, std::string(messages::certificate_invalid)},
  };
  for (const auto& [answer, message] : cases) {
    const Endpoint endpoint(answer.first, answer.second);
    EXPECT_EQ(renew(endpoint), message);
    // The rows share one fixture and expect different messages, so a text left over from the row
    // before would fail here.
    EXPECT_EQ(error(), message);
    EXPECT_FALSE(shared.state.lock()->identity.bundle);
    EXPECT_FALSE(stop->raised());
  }
  EXPECT_FALSE(std::filesystem::exists(shared.path));
}

// An answer of exactly 32,768 bytes is read whole.
TEST_F(Renewal, LargestAnswer) {
  // Also shows that status 200 is accepted like 201, and that the unknown padding member doesn't
  // spoil the bundle.
  Endpoint endpoint(200, bundle_text(32'768));
  EXPECT_EQ(renew(endpoint), "");
  EXPECT_TRUE(shared.state.lock()->identity.bundle);
}

// A bundle whose leaf is the one already stored leaves the serving run be.
TEST_F(Renewal, SameCertificateKeepsTheRun) {
  // The bridge was issued once, so this bundle and the answer below carry the same leaf.
  shared.state.lock()->identity.bundle = testing::bundle_for(band, bridge);
  Endpoint endpoint(201, core::json::canonical_text(server::bundle_value(testing::bundle_for(band, bridge))));
  EXPECT_EQ(renew(endpoint), "");
  EXPECT_FALSE(stop->raised());
}

}  // namespace
}  // namespace browser_bridge::server
