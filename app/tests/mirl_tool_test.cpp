// The `mirl_tool` command's routing, with this app's own tool link server
// standing in for the mixer app's where a link must answer.
#include "app/mirl_link/tool_command.hpp"

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"
#include "mirl/local/server.hpp"
#include "network/tests/companion/environment.hpp"

namespace app::mirl_link {
namespace {

using core::json::Value;
using Clock = std::chrono::steady_clock;

const Value agenda = {{"op", "read"}, {"tool", "read_agenda"}, {"input", {{"days", 7}}}};
const Value execute = {{"op", "execute"}, {"ticket", std::string(36, 'a')}};

struct Command {
  Command() {
    environment.set("MIXLANE_NATIVE_DATA", mixer.path());
    runtime.tag = "0123456789abcdef0123456789abcdef";
    runtime.callback = std::make_shared<const ToolCallback>([this](const std::string& actor, const Value& body) {
      calls.push_back(Value{{"actor", actor}, {"body", body}});
      return core::Result<Value>(Value{{"answered", true}});
    });
  }
  std::string message(const std::string& target, const Value& body) {
    const auto answer = mirl_tool(runtime, app.context->activity, target, body);
    return answer ? "ok" : answer.error().message;
  }

  network::test::ScopedEnvironment environment;
  network::test::ScratchFolder mixer;
  testing::FakeApp app;
  MirlLinkRuntime runtime;
  std::vector<Value> calls;
};

// The request check comes first; targets are exact; this app's road
// carries the run's actor.
TEST(MirlTool, ChecksThenRoutesByTarget) {
  Command command;
  EXPECT_EQ(command.message("setlist", Value{{"op", "read"}}), "Ongeldige Mirl-functie");
  for (const std::string target : {"Setlist", "MIXLANE", "setlis", "", "another"})
    EXPECT_EQ(command.message(target, agenda), "Onbekende app") << target;
  EXPECT_TRUE(command.calls.empty());
  EXPECT_EQ(command.message("setlist", agenda), "ok");
  EXPECT_EQ(command.message("setlist", agenda), "ok");
  ASSERT_EQ(command.calls.size(), 2u);
  EXPECT_EQ(command.calls[0]["actor"], "setlist:0123456789abcdef0123456789abcdef");
  EXPECT_EQ(command.calls[1]["actor"], command.calls[0]["actor"]);
}

// A job accepted before a sleep (or a sleep and a wake) is refused.
TEST(MirlTool, APauseSinceAcceptanceRefuses) {
  Command command;
  const auto& activity = command.app.context->activity;
  ToolCallJob job{"setlist", command.runtime.tag, agenda, activity, command.runtime.callback, activity->epoch()};
  command.app.fall_asleep();
  EXPECT_EQ(forward_tool_call(job).error().message, "App gepauzeerd");
  ASSERT_TRUE(activity->touch_activity());
  EXPECT_EQ(forward_tool_call(job).error().message, "App gepauzeerd");
  EXPECT_TRUE(command.calls.empty());
}

// An execution for the mixer app is not preceded by a wake: while the app
// is closed it fails with the link file's message. A lost answer is worded
// as uncertain and not retried.
TEST(MirlTool, AnExecutionGoesOutOnceWithoutAWake) {
  Command command;
  EXPECT_EQ(command.message("mixlane", execute), "Open de andere DIVADI-app op dit toestel");

  // This app's own server closes "setlist:" actors unanswered: to this
  // client that is an answer lost after sending.
  std::atomic<int> dispatched{0};
  auto server = mirl::local::start_link_server(
      command.mixer.path(), [] { return true; },
      [&](const std::string&, const Value&) -> core::Result<Value> { return ++dispatched, Value(); });
  ASSERT_TRUE(server);
  const std::string lost = command.message("mixlane", execute);
  EXPECT_TRUE(lost.starts_with("Uitkomst onzeker: ")) << lost;
  EXPECT_TRUE(lost.ends_with(". Niet herhalen; lees eerst de actuele stand.")) << lost;
  EXPECT_EQ(dispatched, 0);
}

// The first readiness attempt always runs; a link that answers ends the
// wait at once, none gives the deadline message.
TEST(MirlTool, ReadinessWait) {
  Command command;
  const auto past = Clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(wait_until_companion_ready(past).error().message,
            "De andere app is gestart, maar Mirl is nog niet gereed. Controleer daar de koppeling.");
  auto server = mirl::local::start_link_server(
      command.mixer.path(), [] { return true; }, [](const std::string&, const Value&) { return Value(); });
  ASSERT_TRUE(server);
  EXPECT_TRUE(wait_until_companion_ready(past));
}

}  // namespace
}  // namespace app::mirl_link
