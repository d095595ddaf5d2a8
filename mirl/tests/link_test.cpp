// The assistant's tool link: this app's server asked by an independent
// implementation of the channel (network/tests/link_peer.py on
// python3-dissononce) and by this app's own client.
#include "mirl/local/server.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "mirl/local/client.hpp"
#include "mirl/local/endpoint.hpp"
#include "network/local_link/readiness.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/tests/link_peer.hpp"
#include "network/wire/labels.hpp"
#include "platform/tests/waiting.hpp"

namespace mirl::local {
namespace {

using core::json::Value;

constexpr std::size_t reply_frame = std::string_view(R"({"value":""})").size();

struct Tools {
  std::mutex lock;
  std::vector<Value> calls;  // {"actor", "body"} per handler call

  core::Result<Value> run(const std::string& actor, const Value& body) {
    const std::lock_guard held(lock);
    calls.push_back(Value{{"actor", actor}, {"body", body}});
    const std::string* tool = core::json::text_member(body, "tool");
    if (tool != nullptr && *tool == "refuse") return core::fail("Geweigerd");
    if (tool != nullptr && tool->starts_with("fill:"))
      return Value(std::string(std::stoul(tool->substr(5)) - reply_frame, 'v'));
    return Value{{"seen", calls.back()}};
  }
};

class ToolLink : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = start_link_server(
        scratch.file("data"), [] { return true; },
        [tools = tools](const std::string& actor, const Value& body) { return tools->run(actor, body); });
    ASSERT_TRUE(started) << started.error().message;
    server = *started;
  }

  // One line per envelope: the reply's JSON, or "closed".
  std::vector<std::string> ask_peer(const Value& envelopes, const network::wire::Key& key) {
    const std::string file = scratch.file("envelopes.json");
    std::ofstream(file) << envelopes.dump();
    return network::test::ask_link_peer(server->endpoint().port, key, file, network::wire::labels::assistant_tools);
  }

  network::test::ScratchFolder scratch;
  std::shared_ptr<Tools> tools = std::make_shared<Tools>();
  std::shared_ptr<LocalLinkServer> server;
};

const Value ping = {{"op", "ping"}};
const Value agenda = {{"op", "read"}, {"tool", "read_agenda"}, {"input", {{"days", 7}}}};
const Value execute = {{"op", "execute"}, {"ticket", std::string(36, 'a')}};

// The link file is private and holds the server's port and key.
TEST_F(ToolLink, PublishesItsEndpointPrivately) {
  const std::string path = scratch.file("data/mirl-local.json");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto read = read_endpoint(path);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->port, server->endpoint().port);
  EXPECT_EQ(read->key, server->endpoint().key);
}

// A real peer: the ping is answered by the server itself; an empty actor
// and this app's own actor are closed unanswered; a bad shape gets the
// check's text; tool requests reach the handler with their actor.
TEST_F(ToolLink, AnswersTheMixerAppsEnvelopes) {
  const Value envelopes = Value::array({
      Value{{"actor", "companion-readiness"}, {"body", ping}},
      Value{{"actor", ""}, {"body", ping}},
      Value{{"actor", "setlist:x"}, {"body", agenda}},
      Value{{"actor", "setlist:"}, {"body", ping}},
      Value{{"actor", std::string(201, 'm')}, {"body", agenda}},
      Value{{"actor", "mixlane:lead"}, {"body", {{"op", "ping"}, {"x", 1}}}},
      Value{{"actor", "mixlane:lead"}, {"body", agenda}},
      Value{{"actor", "mixlane:lead"}, {"body", {{"op", "small"}, {"tool", "refuse"}, {"input", Value::object()}}}},
  });
  const Value seen = {{"seen", {{"actor", "mixlane:lead"}, {"body", agenda}}}};
  const std::vector<std::string> expected = {R"({"value":{"ready":true}})",
                                             "closed",
                                             "closed",
                                             "closed",
                                             "closed",
                                             R"({"error":"Ongeldige Mirl-functie"})",
                                             Value{{"value", seen}}.dump(),
                                             R"({"error":"Geweigerd"})"};
  EXPECT_EQ(ask_peer(envelopes, server->endpoint().key), expected);
  const std::lock_guard held(tools->lock);
  EXPECT_EQ(tools->calls.size(), 2u);
}

// Another key gets no channel and leaves the server serving.
TEST_F(ToolLink, AWrongKeyIsClosed) {
  auto other = server->endpoint().key;
  other[5] ^= 0x40;
  const Value envelopes = Value::array({Value{{"actor", "mixlane:lead"}, {"body", ping}}});
  EXPECT_EQ(ask_peer(envelopes, other), std::vector<std::string>{"closed"});
  EXPECT_TRUE(network::local_link::answers_ping(server->endpoint(), network::wire::labels::assistant_tools));
}

// This app's client: the value, the handler's message, the check before
// dialling, and a lost answer to an execution worded as uncertain.
TEST_F(ToolLink, ClientCarriesOneRequest) {
  const Endpoint endpoint = server->endpoint();
  const auto value = tool_link_session(endpoint, "mixlane:lead", agenda);
  ASSERT_TRUE(value) << value.error().message;
  EXPECT_EQ((*value)["seen"]["body"], agenda);
  const Value refuse = {{"op", "small"}, {"tool", "refuse"}, {"input", Value::object()}};
  EXPECT_EQ(tool_link_session(endpoint, "mixlane:lead", refuse).error().message, "Geweigerd");
  EXPECT_EQ(tool_link_session(endpoint, "mixlane:lead", ping).error().message, "Ongeldige Mirl-functie");

  const auto lost = tool_link_session(endpoint, "setlist:x", execute);
  ASSERT_FALSE(lost);
  EXPECT_TRUE(lost.error().message.starts_with("Uitkomst onzeker: ")) << lost.error().message;
  EXPECT_TRUE(lost.error().message.ends_with(". Niet herhalen; lees eerst de actuele stand."));
  const auto read = tool_link_session(endpoint, "setlist:x", agenda);
  ASSERT_FALSE(read);
  EXPECT_FALSE(read.error().message.starts_with("Uitkomst onzeker")) << read.error().message;
  const std::lock_guard held(tools->lock);
  EXPECT_EQ(tools->calls.size(), 2u);
}

// A reply of exactly 131,072 bytes arrives; one byte more is replaced by
// the server's "Antwoord te groot".
TEST_F(ToolLink, ReplyBound) {
  const auto fill = [](std::size_t bytes) {
    return Value{{"op", "read"}, {"tool", "fill:" + std::to_string(bytes)}, {"input", Value::object()}};
  };
  const auto full = tool_link_session(server->endpoint(), "mixlane:lead", fill(131072));
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->get<std::string>().size(), 131072 - reply_frame);
  EXPECT_EQ(tool_link_session(server->endpoint(), "mixlane:lead", fill(131073)).error().message, "Antwoord te groot");
}

// No server: the link file missing, then nobody listening.
TEST(ToolLinkClient, WithoutTheOtherApp) {
  network::test::ScratchFolder scratch;
  network::test::ScopedEnvironment environment;
  environment.set("MIXLANE_NATIVE_DATA", scratch.path());
  EXPECT_EQ(read_link_settings().error().message, "Open de andere DIVADI-app op dit toestel");
  auto started = start_link_server(
      scratch.path(), [] { return true; }, [](const std::string&, const Value&) { return Value(); });
  ASSERT_TRUE(started);
  const auto settings = read_link_settings();
  ASSERT_TRUE(settings) << settings.error().message;
  EXPECT_EQ(settings->port, (*started)->endpoint().port);
  const Endpoint endpoint = *settings;
  started->reset();
  EXPECT_FALSE(std::filesystem::exists(scratch.file("mirl-local.json")));
  EXPECT_TRUE(platform::test::eventually([&] {
    return tool_link_session(endpoint, "mixlane:lead", agenda).error().message ==
           "De andere DIVADI-app is niet actief; open die op dit toestel";
  }));
}

// The array form of the file is read as well; other forms are refused.
TEST(ToolLinkFile, ArrayFormIsAccepted) {
  network::test::ScratchFolder scratch;
  std::string numbers = "[";
  for (int i = 0; i < 32; ++i) numbers += (i ? "," : "") + std::to_string(i * 7);
  numbers += "]";
  const std::string path = scratch.file("mirl-local.json");
  std::ofstream(path) << "[4100, " << numbers << "]";
  const auto read = read_endpoint(path);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->port, 4100);
  EXPECT_EQ(read->key[31], 217);
  for (const std::string& text : {"[" + numbers + ", 4100]", "[4100, " + numbers + ", 1]", std::string("[4100]")}) {
    std::ofstream(path) << text;
    EXPECT_EQ(read_endpoint(path).error().message, "Lokale koppeling ongeldig") << text;
  }
}

}  // namespace
}  // namespace mirl::local
