// The same-computer onboarding link's server, asked by an independent
// implementation of the channel (network/tests/link_peer.py on python3-dissononce)
// and by our own initiator where a test must hold connections open.
#include "browser-bridge/onboarding_local/server.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/onboarding_local/request.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/json/reader.hpp"
#include "network/companion/loopback.hpp"
#include "network/tests/link_peer.hpp"
#include "network/wire/labels.hpp"
#include "platform/tests/waiting.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::json::Value;
using platform::test::eventually;
using testing::ScratchFolder;

// What the server's threads share with the test; they may outlive it by a
// pass, so they hold it shared.
struct App {
  // Read by the server through the callback given to start. While it is false, the server takes
  // its file away and refuses connections.
  std::atomic<bool> awake{true};
  // Goes up at each call of that callback, so a test can wait until the server has looked several
  // times.
  std::atomic<int> checks{0};
  // Guards requests, gate_open and opens_gate, which the handler's threads and the test both use.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Value> requests;  // {"actor", "request"} per handler call
  bool gate_open = true;        // "identity" requests wait for it
  // Opens the gate too, asked by the waiting request itself every few
  // milliseconds: a test thread held up on a loaded machine then cannot keep
  // the request waiting past the time a release gives it.
  std::function<bool()> opens_gate;

  core::Result<Value> handle(const std::string& actor, const Value& request) {
    std::unique_lock held(lock);
    // Recorded before the wait at the gate, so calls() also counts requests that are still held.
    // The tests rely on this to know that a request has arrived.
    requests.push_back(Value{{"actor", actor}, {"request", request}});
    changed.notify_all();
    const Value& input = request["input"];
    // wait_for gives up the lock while it sleeps, so other requests and calls() can go on.
    // opens_gate itself runs with the lock held and must therefore not call back into this
    // struct's locking methods.
    if (request["op"] == "identity")
      while (!gate_open && !(opens_gate && opens_gate())) changed.wait_for(held, std::chrono::milliseconds(5));
    if (input.contains("refuse")) return core::fail("Geweigerd");
    // The text alone fills the reply limit, so the JSON around it makes the reply too large.
    if (input.contains("big")) return Value(std::string(max_reply_bytes, 'b'));
    // Echoes the newest record. After a wait at the gate that may be another call's, so the tests
    // that use the gate check only that an answer came.
    return requests.back();
  }
  std::size_t calls() {
    const std::lock_guard held(lock);
    return requests.size();
  }
  void set_gate(bool open) {
    const std::lock_guard held(lock);
    gate_open = open;
    changed.notify_all();
  }
  void open_gate_when(std::function<bool()> holds) {
    const std::lock_guard held(lock);
    opens_gate = std::move(holds);
  }
};

class LinkServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both callbacks take their own copy of the shared pointer, not the fixture's this, so a late
    // server thread still finds the App alive.
    auto started = start(
        folder, [app = app] { return ++app->checks, app->awake.load(); },
        [app = app](const std::string& actor, const Value& request) { return app->handle(actor, request); });
    ASSERT_TRUE(started) << started.error().message;
    server = *started;
  }

  // One reply line of the peer per envelope.
  std::vector<std::string> ask(const Value& envelopes, const Key& key) {
    // The envelopes reach the peer through a file in the scratch folder, next to the server's own
    // folder and not inside it.
    const std::string file = scratch.path("envelopes.json");
    ScratchFolder::write(file, envelopes.dump());
    return network::test::ask_link_peer(server->endpoint().port, key, file, network::wire::labels::onboarding);
  }
  std::vector<std::string> ask(const Value& envelopes) { return ask(envelopes, server->endpoint().key); }

  // Our own initiator: the reply, or none when the connection closed.
  std::optional<Value> ask_ours(const Value& body) const {
    // Any failing step gives an empty result, not a test failure, so that eventually can simply
    // ask again.
    auto socket = network::companion::connect_loopback(server->endpoint().port, std::chrono::seconds(2));
    if (!socket) return std::nullopt;
    auto session = network::wire::open_session(std::move(*socket), server->endpoint().key, true,
                                               network::wire::labels::onboarding);
    if (!session || !network::wire::set_timeouts(session->socket(), 20) ||
        !network::wire::send_value(*session, Value{{"actor", "test"}, {"body", body}}))
      return std::nullopt;
    auto reply = network::wire::receive_value(*session);
    if (!reply) return std::nullopt;
    return *reply;
  }

  [[nodiscard]] std::string link_path() const { return folder + "/onboarding-local.json"; }

  // The order matters: folder is built from scratch, and as members are destroyed in reverse, the
  // fixture lets go of the server before the scratch folder.
  ScratchFolder scratch;
  std::string folder = scratch.path("data");
  std::shared_ptr<App> app = std::make_shared<App>();
  std::shared_ptr<LocalLinkServer> server;
};

// A bare ping is answered by the server itself and never reaches App::handle.
const Value ping = {{"op", "ping"}};
const std::string ready = R"({"value":{"ready":true}})";
const std::string refused = R"({"error":"Ongeldige onboardingfunctie"})";

TEST_F(LinkServer, PublishesItsEndpointPrivately) {
  EXPECT_EQ(ScratchFolder::read(link_path()), write_link_file(server->endpoint()));
  struct stat info {};
  ASSERT_EQ(::stat(link_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const Key& key = server->endpoint().key;
  // The 32 bytes are two random UUIDs of 16 bytes each. Bytes 6 and 22 hold the version, 4, in
  // their upper half, and bytes 8 and 24 start with the variant bits 10, which is 2 after the
  // shift.
  EXPECT_EQ(key[6] >> 4, 4);
  EXPECT_EQ(key[22] >> 4, 4);
  EXPECT_EQ(key[8] >> 6, 2);
  EXPECT_EQ(key[24] >> 6, 2);
}

TEST_F(LinkServer, AnswersEachEnvelope) {
  const Value identity = {{"op", "identity"}, {"input", Value::object()}};
  // The actor must be a text of 1 to 200 characters inside an object; otherwise the connection
  // closes without a word. Once the actor is good, a bad body gets an error reply, as does a ping
  // that carries an input.
  const Value envelopes = Value::array({
      Value{{"actor", "mixlane"}, {"body", ping}},
      Value{{"actor", ""}, {"body", ping}},
      Value{{"actor", std::string(201, 'a')}, {"body", ping}},
      Value{{"actor", 7}, {"body", ping}},
      Value::array({"mixlane", ping}),
      Value{{"actor", std::string(200, 'a')}, {"body", identity}},
      Value{{"actor", "mixlane"}, {"body", {{"op", "ping"}, {"input", Value::object()}}}},
      Value{{"actor", "mixlane"}, {"body", {{"op", "identity"}, {"input", Value::array()}}}},
      Value{{"actor", "mixlane"}, {"body", {{"op", "identity"}, {"input", Value::object()}, {"x", 1}}}},
      Value{{"actor", "mixlane"}},
      Value{{"actor", "mixlane"}, {"body", {{"op", "revoke"}, {"input", {{"refuse", true}}}}}},
      Value{{"actor", "mixlane"}, {"body", {{"op", "bridge"}, {"input", {{"big", true}}}}}},
  });
  const Value reached = {{"actor", std::string(200, 'a')}, {"request", identity}};
  const std::vector<std::string> expected = {ready,
                                             "closed",
                                             "closed",
                                             "closed",
                                             "closed",
                                             Value{{"value", reached}}.dump(),
                                             refused,
                                             refused,
                                             refused,
                                             refused,
                                             R"({"error":"Geweigerd"})",
                                             R"({"error":"Antwoord te groot"})"};
  EXPECT_EQ(ask(envelopes), expected);
  // Only the identity, revoke and bridge requests reached the handler. The last did run, although
  // its asker was told that the reply was too large.
  EXPECT_EQ(app->calls(), 3u);
}

TEST_F(LinkServer, AnotherKeyGetsNothingAndHarmsNothing) {
  Key other = server->endpoint().key;
  // One changed bit is enough to be refused, and the second question shows that the server still
  // serves the right key after it.
  other[0] ^= 1;
  EXPECT_EQ(ask(Value::array({Value{{"actor", "x"}, {"body", ping}}}), other), std::vector<std::string>{"closed"});
  EXPECT_EQ(ask(Value::array({Value{{"actor", "x"}, {"body", ping}}})), std::vector<std::string>{ready});
}

TEST_F(LinkServer, AFifthConnectionIsClosedAtOnce) {
  // With the gate shut, each request stays in the handler and keeps its connection occupied.
  app->set_gate(false);
  const Value identity = {{"op", "identity"}, {"input", Value::object()}};
  std::vector<std::future<std::optional<Value>>> held;
  for (int i = 0; i < max_connections; ++i)
    held.push_back(std::async(std::launch::async, [this, &identity] { return ask_ours(identity); }));
  // All four must have arrived first; otherwise the next question could take a free place and be
  // answered.
  ASSERT_TRUE(eventually([this] { return app->calls() == 4; }));
  EXPECT_EQ(ask(Value::array({Value{{"actor", "x"}, {"body", ping}}})), std::vector<std::string>{"closed"});
  app->set_gate(true);
  for (auto& reply : held) EXPECT_TRUE(reply.get().has_value());
  // Asked repeatedly, because a place may come free slightly after the reply on it was received.
  EXPECT_TRUE(eventually([this] { return ask_ours(ping) == core::json::read(ready, 100).value(); }));
}

TEST_F(LinkServer, SleepsAndComesBackOnTheSamePort) {
  // Kept to compare the whole file after waking: equal text means the same port and the same key,
  // so a client that read the file earlier can still connect.
  const std::string text = ScratchFolder::read(link_path());
  app->awake = false;
  ASSERT_TRUE(eventually([this] { return !std::filesystem::exists(link_path()); }));
  EXPECT_EQ(ask(Value::array({Value{{"actor", "x"}, {"body", ping}}})), std::vector<std::string>{"closed"});
  app->awake = true;
  ASSERT_TRUE(eventually([this] { return std::filesystem::exists(link_path()); }));
  EXPECT_EQ(ScratchFolder::read(link_path()), text);
  // The file's return does not have to mean that connections are accepted at that very moment,
  // hence the retry.
  EXPECT_TRUE(eventually([this] { return ask_ours(ping).has_value(); }));
}

TEST_F(LinkServer, AnotherInstancesFileStays) {
  Endpoint newer = server->endpoint();
  // The file now differs from the server's own by one bit of the last key byte, as if a newer
  // instance had published it.
  newer.key[31] ^= 1;
  ScratchFolder::write(link_path(), write_link_file(newer));
  app->awake = false;
  const int seen = app->checks;
  // Waits for at least three more looks at awake, so the server has had its chance to remove the
  // file while asleep. The reset below tests the same rule at release.
  ASSERT_TRUE(eventually([&] { return app->checks > seen + 2; }));
  server.reset();
  EXPECT_EQ(ScratchFolder::read(link_path()), write_link_file(newer));
}

TEST_F(LinkServer, ReleaseRemovesItsFileAndAnswersWhatRuns) {
  app->set_gate(false);
  // Copied now, because server is empty once the other thread has reset it, while the port is
  // still needed for probing.
  const Endpoint endpoint = server->endpoint();
  const auto listener_closed = [port = endpoint.port] {
    return !network::companion::connect_loopback(port, std::chrono::seconds(1));
  };
  // The request goes on once the release closed the listener.
  app->open_gate_when(listener_closed);
  auto running = std::async(std::launch::async, [this] {
    return ask_ours({{"op", "identity"}, {"input", Value::object()}});
  });
  // Releasing before the handler has the request would not test what happens to a running one.
  ASSERT_TRUE(eventually([this] { return app->calls() == 1; }));
  // The release needs its own thread: it blocks until the running request ends, and the test has
  // to watch the listener meanwhile.
  auto released = std::async(std::launch::async, [this] { server.reset(); });
  // The listener closes at once; the release then waits for the request
  // that runs, which still answers.
  EXPECT_TRUE(eventually(listener_closed));
  released.get();
  EXPECT_FALSE(std::filesystem::exists(link_path()));
  const auto reply = running.get();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->contains("value")) << reply->dump();
}

TEST(LinkServerStart, AFolderThatCannotBeMadeStopsTheStart) {
  // The failure comes back as the result of start, with its own message for storage.
  const auto started = start(
      "/proc/self/divadi-none/data", [] { return true; }, [](const std::string&, const Value&) { return Value(); });
  EXPECT_EQ(started.error().message, messages::storage_unavailable);
}

}  // namespace
}  // namespace browser_bridge::onboarding_local
