#include "app/commands/command_table.hpp"

#include <gtest/gtest.h>

#include <future>

#include "app/tests/fakes.hpp"
#include "network/diagnostics/log_store.hpp"

namespace {

using app::testing::FakeApp;
using core::json::Value;

class CommandTableTest : public ::testing::Test {
 protected:
  // Calls the table and waits for the answer; none when not handled.
  std::optional<platform::Reply> call(const std::string& command, Value args) {
    std::promise<platform::Reply> answered;
    platform::Call call{command, std::move(args),
                        platform::ReplyHandle([&](platform::Reply reply) { answered.set_value(std::move(reply)); })};
    if (!app::invoke_handler(fake.context, pool, call)) return std::nullopt;
    return answered.get_future().get();
  }
  std::string failure(const std::string& command, Value args) {
    auto reply = call(command, std::move(args));
    EXPECT_TRUE(reply && !reply->ok()) << command;
    return reply && !reply->ok() ? reply->error().message : "";
  }

  FakeApp fake;
  platform::TaskPool pool{2, "test-task"};
};

// Names match byte for byte: a different case, a hyphen for an underscore
// or a trailing space is no command, and the call stays the caller's.
TEST_F(CommandTableTest, OnlyExactNamesAreCommands) {
  for (const char* name : {"Show_api", "show-api", "show_api ", "", "state"}) {
    EXPECT_FALSE(call(name, Value::object()).has_value()) << name;
  }
  platform::Call untouched{"nope", Value::object(), platform::ReplyHandle([](platform::Reply) {})};
  ASSERT_FALSE(app::invoke_handler(fake.context, pool, untouched));
  untouched.reply.answer(platform::reply_text(Value(nullptr)));  // still answerable by the framework
}

// Arguments are read by kind before the command's work runs; the error names
// the command and the argument.
TEST_F(CommandTableTest, ArgumentErrorsComeFirst) {
  struct Case {
    const char* command;
    Value args;
    const char* message;
  };
  const Case cases[] = {
      {"show_api", Value::object(), "Opdracht show_api: argument path ontbreekt"},
      {"show_api", {{"path", 5}}, "Opdracht show_api: argument path heeft de verkeerde soort"},
      {"show_api", Value::array(), "Opdracht show_api: de argumenten moeten een JSON-object zijn"},
      {"app_update_check", {{"force", "true"}}, "Opdracht app_update_check: argument force heeft de verkeerde soort"},
      {"app_update_download",
       {{"confirmed", true}},
       "Opdracht app_update_download: argument confirmedRelease ontbreekt"},
      {"qa_report", Value::object(), "Opdracht qa_report: argument result ontbreekt"},
      {"mirl_turn", {{"conversation", "c"}}, "Opdracht mirl_turn: argument body ontbreekt"},
      {"mirl_turn", {{"conversation", "c"}, {"body", nullptr}}, "Opdracht mirl_turn: argument onEvent ontbreekt"},
      // The marker without a channel of the transport is no channel.
      {"mirl_turn",
       {{"conversation", "c"}, {"body", nullptr}, {"onEvent", "__channel__"}},
       "Opdracht mirl_turn: argument onEvent heeft de verkeerde soort"},
      {"mirl_api", {{"path", ""}}, "Opdracht mirl_api: argument method ontbreekt"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.command, c.args), c.message) << c.command;
  EXPECT_TRUE(fake.events->empty());
}

// show_api runs with or without a body (null counts as none).
TEST_F(CommandTableTest, ShowApiTakesAnOptionalBody) {
  // Events: digest, the action, digest.
  auto reply = call("show_api", {{"path", "song/edit"}, {"body", nullptr}});
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(fake.events->at(1), "library song/edit {}");
  fake.events->clear();
  reply = call("show_api", {{"path", "song/edit"}, {"body", {{"title", "A"}}}});
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(fake.events->at(1), R"(library song/edit {"title":"A"})");
}

// A failed request reaches the front end as it is and the diagnostics' log
// redacted.
TEST_F(CommandTableTest, FailedRequestsGoToTheLogRedacted) {
  const std::string text = "Fout bij 192.168.1.20:17768 verbinding";
  EXPECT_EQ(failure("show_api", {{"path", "song/edit"}, {"body", {{"fail", text}}}}), text);
  EXPECT_EQ(network::diagnostics::captured_lines("zezododa").back(), "Fout bij [weggefilterd] verbinding");
}

// The commands answered in the table, and those of subsystems not built yet.
TEST_F(CommandTableTest, FixedAnswers) {
  EXPECT_EQ((*call("app_update_info", Value::object()))->text(),
            R"({"app":"zezododa","current":"0.9.56","platform":"linux","status":"idle"})");
  // Unconfirmed, the download answers before any folder or request.
  EXPECT_EQ(failure("app_update_download", {{"confirmedRelease", nullptr}, {"confirmed", false}}),
            "Bevestig eerst de update-download");
  EXPECT_EQ(failure("qa_report", {{"result", nullptr}}), "GUI-test niet actief");
  EXPECT_EQ(failure("qa_window", {{"action", "close"}}), "GUI-test niet actief");
  // The assistant's service calls need the online link's device code.
  EXPECT_EQ(failure("mirl_api", {{"method", "GET"}, {"path", ""}}),
            "Mirl gebruikt de online apparaatcode. Koppel eerst de online bibliotheek (Instellingen → Online "
            "bibliotheek).");
  // The tool command checks its request before anything else.
  EXPECT_EQ(failure("mirl_tool", {{"target", "t"}, {"body", nullptr}}), "Ongeldige Mirl-functie");
  // The onboarding command reaches its dispatcher, which knows no action "a".
  EXPECT_EQ(failure("onboarding_api", {{"action", "a"}, {"body", nullptr}}), "Onbekende onboardingactie");
  // The support command reaches its dispatcher, which first needs a name.
  EXPECT_EQ(failure("support_api", {{"input", nullptr}}), "Kies eerst je naam");
}

}  // namespace
