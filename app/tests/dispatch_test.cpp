#include "app/show_api/dispatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/tests/fakes.hpp"

namespace {

using app::testing::Events;
using app::testing::FakeApp;
using core::json::Value;

class DispatchTest : public ::testing::Test {
 protected:
  core::Result<Value> dispatch(std::string_view path, std::optional<Value> body = std::nullopt) {
    fake.events->clear();
    return app::testing::parsed(app::show_api_dispatch(*fake.context, path, body, fake.context->activity->epoch()));
  }
  const Events& events() const { return *fake.events; }

  FakeApp fake;
};

// What a library action tells the band and the online library: a moved
// digest both; a selection only the peer service; a rename always both; a
// read-only path nothing, even when its action changed the library.
TEST_F(DispatchTest, SignalsFollowTheDigest) {
  struct Case {
    const char* path;
    Value body;
    Events expected;
  };
  const Case cases[] = {
      {"song/edit",
       {{"change", true}},
       {"digest", R"(library song/edit {"change":true})", "digest", "changed flag", "sync requested"}},
      {"song/edit", Value::object(), {"digest", "library song/edit {}", "digest"}},
      {"song/select", Value::object(), {"selection handler song/select", "library song/select {}", "changed flag"}},
      {"set/select", Value::object(), {"digest", "library set/select {}", "digest", "changed flag"}},
      {"device/rename",
       Value::object(),
       {"digest", "library device/rename {}", "digest", "changed flag", "sync requested"}},
      {"library/import_preview", {{"change", true}}, {R"(library library/import_preview {"change":true})"}},
      {"song/edit", {{"fail", "Niet gelukt"}}, {"digest", R"(library song/edit {"fail":"Niet gelukt"})"}},
  };
  for (const auto& c : cases) {
    (void)dispatch(c.path, c.body);
    EXPECT_EQ(events(), c.expected) << c.path << " " << c.body.dump();
  }
}

// A request whose epoch is outdated is refused before any routing, also
// for "state".
TEST_F(DispatchTest, AnOutdatedEpochIsRefusedFirst) {
  const auto epoch = fake.context->activity->epoch();
  fake.fall_asleep();
  (void)fake.context->activity->touch_activity();
  fake.events->clear();
  for (const char* path : {"state", "song/edit", "peer/join"}) {
    auto reply = app::show_api_dispatch(*fake.context, path, std::nullopt, epoch);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(
        reply.error().message,
        "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.");
  }
  EXPECT_TRUE(events().empty());
}

// The output is switched off first where the path asks for it: best effort
// for the peer actions, required for deleting a song and MIDI settings.
TEST_F(DispatchTest, OutputOffFirst) {
  fake.output->disarm_failure = "Uitvoer bezet";
  auto join = dispatch("peer/join");
  EXPECT_TRUE(join.ok());
  EXPECT_EQ(events(), (Events{"disarm", "peer peer/join"}));

  auto status = dispatch("peer/status");
  EXPECT_EQ(events(), (Events{"peer peer/status"}));

  for (const char* path : {"song/delete", "midi/settings"}) {
    auto refused = dispatch(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Uitvoer bezet");
    EXPECT_EQ(events(), (Events{"disarm"})) << path;
  }
  fake.output->disarm_failure.clear();
  EXPECT_TRUE(dispatch("song/delete").ok());
  EXPECT_EQ(events().front(), "disarm");
  EXPECT_TRUE(dispatch("song/delete_preview").ok());
  EXPECT_EQ(events(), (Events{"library song/delete_preview {}"}));
}

// The join runs even when it then fails, and its message is the reply.
TEST_F(DispatchTest, APeerFailureIsTheReply) {
  fake.peer->network_failure = "Bandcode onbekend";
  auto reply = dispatch("peer/join");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Bandcode onbekend");
  EXPECT_EQ(events(), (Events{"disarm", "peer peer/join"}));
}

// Replies: the service's own value where the path keeps it, else the state
// envelope; "state" and "sync/now" answer the combined status.
TEST_F(DispatchTest, ReplyForms) {
  const Value status = {{"digest", "0"},
                        {"playback_songs", Value::array()},
                        {"network", {{"name", ""}}},
                        {"cloud", {{"linked", false}}},
                        {"gateway", {{"enabled", false}}},
                        {"output", {{"armed", false}}}};
  const Value envelope = {{"state", status}};
  EXPECT_EQ(*dispatch("output/status"), Value({{"output_reply", "output/status"}}));
  EXPECT_EQ(*dispatch("output/arm"), envelope);
  EXPECT_EQ(*dispatch("peer/code"), Value({{"peer_reply", "peer/code"}}));
  EXPECT_EQ(*dispatch("cloud/status"), Value({{"cloud_reply", "cloud/status"}}));
  EXPECT_EQ(*dispatch("cloud/connect"), envelope);
  EXPECT_EQ(*dispatch("state"), status);
  EXPECT_EQ(*dispatch("sync/now"), status);
  EXPECT_EQ(events(), (Events{"changed flag", "sync requested"}));
}

// A library reply's "state" object is brought up to date, other members
// kept; a state view becomes the combined status; anything else comes back
// as it was.
TEST_F(DispatchTest, LibraryRepliesAreEnriched) {
  struct Case {
    Value reply;
    bool becomes_status;
  };
  const Case cases[] = {
      {{{"state", 5}}, false},
      {Value::object(), false},
      {Value::array({1, 2}), false},
      {{{"warning", "x"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(*dispatch("song/edit", Value{{"reply", c.reply}}), c.reply) << c.reply.dump();

  const auto refreshed = *dispatch("song/edit", Value{{"reply", {{"state", Value::object()}, {"x", 1}}}});
  EXPECT_EQ(refreshed["x"], 1);
  EXPECT_EQ(refreshed["state"]["gateway"], Value({{"enabled", false}}));

  const auto view = *dispatch("song/edit", Value{{"reply", {{"playback_songs", Value::array()}, {"y", 2}}}});
  EXPECT_FALSE(view.contains("y"));
  EXPECT_TRUE(view.contains("network"));
}

// An answer its action wrote as text is the reply byte for byte, whatever
// the route's form would make of a value that held a state or a view.
TEST_F(DispatchTest, AWrittenAnswerIsTheReplyAsItStands) {
  const std::string text = R"({"playback_songs":[],"state":{"n":1.0}})";
  for (const char* path : {"library/preview_bandhelper", "song/edit"}) {
    const auto reply =
        app::show_api_dispatch(*fake.context, path, Value{{"written", text}}, fake.context->activity->epoch());
    ASSERT_TRUE(reply.ok()) << path;
    EXPECT_EQ(reply->text(), text) << path;
  }
}

// While this device follows a live leader, choosing a song or a set is
// refused before the library is touched.
TEST_F(DispatchTest, SelectionIsRefusedWhileFollowing) {
  fake.peer->following = true;
  for (const char* path : {"song/select", "song/step", "set/select"}) {
    auto reply = dispatch(path);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().message, "Stop eerst nummer volgen om zelf een nummer te kiezen");
    EXPECT_TRUE(events().empty()) << path;
  }
}

// A poisoned library lock answers the restart message and runs nothing.
TEST_F(DispatchTest, APoisonedLibraryAsksForARestart) {
  EXPECT_THROW(
      {
        auto live = fake.context->library->lock();
        throw std::runtime_error("action broke");
      },
      std::runtime_error);
  for (const char* path : {"song/edit", "device/initialize", "state"}) {
    auto reply = dispatch(path);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error().message, "Herstart de zezododa-app") << path;
  }
}

// Device initialisation fills in the peer name, else the computer's name,
// and the platform; it always tells the band and asks for a sync.
TEST_F(DispatchTest, DeviceInitialisationFillsInTheDevice) {
  fake.peer->status = {{"name", "  Keys  "}};
  (void)dispatch("device/initialize");
  EXPECT_EQ(events(), (Events{R"(library device/initialize {"model":"","name":"  Keys  ","platform":"linux"})",
                              "changed flag", "sync requested"}));

  fake.peer->status = {{"name", " "}};
  (void)dispatch("device/initialize", Value{{"name", "Podium"}, {"platform", "pi"}, {"model", "4"}});
  EXPECT_EQ(events().front(), R"(library device/initialize {"model":"4","name":"Podium","platform":"pi"})");

  (void)dispatch("device/initialize", Value{{"name", "\t"}});
  const auto sent = events().front();
  EXPECT_EQ(sent.find(R"("name":"\t")"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("platform":"linux")"), std::string::npos) << sent;

  (void)dispatch("device/initialize", Value::array());
  EXPECT_EQ(events().front(), "library device/initialize []");
}

}  // namespace
