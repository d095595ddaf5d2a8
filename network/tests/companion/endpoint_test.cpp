#include "network/companion/server.hpp"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/wire/limits.hpp"
#include "network/companion/ask.hpp"
#include "network/companion/loopback.hpp"
#include "network/tests/companion/environment.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/session.hpp"
#include "platform/tests/waiting.hpp"

namespace network::companion {
namespace {

using platform::test::eventually;
using test::file_text;
using core::json::Value;
using namespace std::chrono_literals;

// An endpoint of the setlist app in a scratch folder that the asking side
// finds through DIVADI_SHOW_DATA. Its handlers answer "diagnostics" with
// {"ok":true}, refuse other questions, and count activations.
class Endpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.set("DIVADI_SHOW_DATA", folder.path());
    Handlers handlers;
    handlers.query = [this](CompanionQuery query) -> core::Result<Value> {
      ++asked;
      if (hold_answers.valid()) hold_answers.wait();
      if (std::holds_alternative<Diagnostics>(query)) return Value{{"ok", true}};
      return core::fail("Niet hier");
    };
    handlers.open = [this] {
      ++opened;
      return core::ok();
    };
    handlers.wake = [this]() -> core::Result<void> {
      ++woken;
      if (!wake_refusal.empty()) return core::fail(wake_refusal);
      return core::ok();
    };
    auto started = start_server(folder.path(), std::move(handlers));
    ASSERT_TRUE(started.ok()) << started.error().message;
    registration = std::move(started).value();
    entry = read_entry(CompanionApp::setlist).value();
  }
  void TearDown() override { release_registration(registration); }

  // One raw request over the channel; the reply, or none when the endpoint
  // closed without one.
  std::optional<Value> raw(const Value& request, const EndpointKey& key) {
    auto socket = connect_loopback(entry.port, 1s);
    if (!socket) return std::nullopt;
    auto session = wire::open_session(std::move(*socket), key, true, wire::labels::companion);
    if (!session || !wire::send_value(*session, request)) return std::nullopt;
    auto reply = wire::receive_value(*session);
    return reply ? std::optional<Value>(*reply) : std::nullopt;
  }
  std::optional<Value> raw(const Value& request) { return raw(request, entry.key); }

  test::ScratchFolder folder;
  test::ScopedEnvironment environment;
  CompanionRegistration registration;
  CompanionEntry entry;
  std::atomic<int> asked{0};
  std::atomic<int> opened{0};
  std::atomic<int> woken{0};
  std::string wake_refusal;
  std::shared_future<void> hold_answers;
};

// The start publishes a 0600 file in declared order with the port it
// listens on and the key it keeps.
TEST_F(Endpoint, PublishesItsEntry) {
  struct stat info {};
  ASSERT_EQ(::stat(registration.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(file_text(registration.path), entry_text(entry));
  EXPECT_EQ(entry.app, CompanionApp::setlist);
  EXPECT_NE(entry.port, 0);
  EXPECT_EQ(entry.key, registration.key);
  EXPECT_EQ(entry.key[6] >> 4, 4);
  EXPECT_EQ(entry.key[22] >> 4, 4);
}

// An entry file an earlier run left readable to others is made 0600 as the
// new key goes in, not only a file that is created.
TEST(EndpointEntry, AnOldEntryBecomesPrivate) {
  test::ScratchFolder folder;
  const std::string path = folder.file("companion.json");
  std::ofstream(path) << entry_text(CompanionEntry{CompanionApp::setlist, 9, {}});
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const auto started = start_server(folder.path(), Handlers{});
  ASSERT_TRUE(started.ok()) << started.error().message;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  const auto entry = parse_entry(file_text(path));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->key, started.value().key);
  release_registration(started.value());
}

// The asking side gets the handlers' answers, refusals and activations.
TEST_F(Endpoint, AnswersQuestionsAndActivations) {
  EXPECT_EQ(query_app(CompanionApp::setlist, Diagnostics{}).value(), (Value{{"ok", true}}));
  const auto refused = query_app(CompanionApp::setlist, Support{Value{{"op", "pending"}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Niet hier");
  EXPECT_TRUE(activate_app(CompanionApp::setlist, entry, true).ok());
  EXPECT_TRUE(activate_app(CompanionApp::setlist, entry, false).ok());
  EXPECT_EQ(opened.load(), 1);
  EXPECT_EQ(woken.load(), 1);
  wake_refusal = "App sluit af; open de app opnieuw";
  EXPECT_EQ(activate_app(CompanionApp::setlist, entry, false).error().message, "App sluit af; open de app opnieuw");
}

// Only the exact canonical request for this app gets an answer.
TEST_F(Endpoint, AnswersOnlyExactRequests) {
  struct Case {
    const char* request;
    const char* reply;  // nullptr: closed without an answer
  };
  const Case cases[] = {
      {R"({"app":"setlist","query":"diagnostics"})", R"({"app":"setlist","query":"diagnostics","value":{"ok":true}})"},
      {R"({"app":"setlist","query":{"diagnostics":null}})", nullptr},
      {R"({"app":"mixlane","query":"diagnostics"})", nullptr},
      {R"({"app":"setlist","query":"diagnostics","x":1})", nullptr},
      {R"({"app":"setlist","query":"recorder_mac_status"})", nullptr},
      {R"({"app":"setlist","query":{"support":{"input":{"op":"other"}}}})", nullptr},
      {R"({"app":"setlist","query":{"support":{"input":{"op":"pending"}}}})", R"({"error":"Niet hier"})"},
      {R"({"wake":"setlist"})", R"({"ready":"setlist"})"},
      {R"({"open":"setlist"})", R"({"ready":"setlist"})"},
      {R"({"open":"setlist","wake":"setlist"})", nullptr},
      {R"({"wake":"recorder"})", nullptr},
      {R"("wake")", nullptr},
  };
  for (const auto& c : cases) {
    const auto reply = raw(core::json::read(c.request, network::wire::max_message).value());
    if (c.reply == nullptr) {
      EXPECT_FALSE(reply.has_value()) << c.request;
      continue;
    }
    ASSERT_TRUE(reply.has_value()) << c.request;
    EXPECT_EQ(*reply, core::json::read(c.reply, network::wire::max_message).value()) << c.request;
  }
}

// A connection with another key gets nothing, and the endpoint goes on.
TEST_F(Endpoint, AnotherKeyGetsNothing) {
  auto wrong = entry.key;
  wrong[0] ^= 1;
  EXPECT_FALSE(raw(Value{{"wake", "setlist"}}, wrong).has_value());
  EXPECT_EQ(woken.load(), 0);
  EXPECT_TRUE(raw(Value{{"wake", "setlist"}}).has_value());
}

// A fifth connection while four are served is closed at once; once one of
// the four ends, the next is served.
TEST_F(Endpoint, ServesFourConnectionsAtATime) {
  std::promise<void> release;
  hold_answers = release.get_future().share();
  std::vector<std::future<core::Result<Value>>> held;
  for (int i = 0; i < max_connections; ++i)
    held.push_back(std::async(std::launch::async, [] { return query_app(CompanionApp::setlist, Diagnostics{}); }));
  ASSERT_TRUE(eventually([&] { return asked.load() == max_connections; }));
  const auto fifth = activate_app(CompanionApp::setlist, entry, false);
  EXPECT_FALSE(fifth.ok());
  EXPECT_EQ(woken.load(), 0);
  release.set_value();
  for (auto& answer : held) EXPECT_TRUE(answer.get().ok());
  // A thread counts until its body returns, a moment after its answer.
  EXPECT_TRUE(eventually([&] { return activate_app(CompanionApp::setlist, entry, false).ok(); }));
  EXPECT_EQ(woken.load(), 1);
}

// After the stop (the listener closed as its thread is joined) no connection
// is taken; the release deletes only a file that still holds this run's key.
TEST_F(Endpoint, StopsAndReleasesItsFile) {
  CompanionEntry foreign{CompanionApp::setlist, 9, {}};
  std::ofstream(registration.path) << entry_text(foreign);
  release_registration(registration);
  EXPECT_EQ(file_text(registration.path), entry_text(foreign));
  EXPECT_EQ(activate_app(CompanionApp::setlist, entry, false).error().message, "App is afgesloten");

  // This run's key with another port by hand: deleted all the same.
  CompanionEntry moved = entry;
  moved.port = 1;
  std::ofstream(registration.path) << entry_text(moved);
  release_registration(registration);
  EXPECT_FALSE(std::ifstream(registration.path).good());
}

// The asking sides refuse what cannot be answered before connecting, and
// name the app when nobody listens or the answer is not verified.
TEST_F(Endpoint, AskingSidesReportWhatWentWrong) {
  EXPECT_EQ(query_app(CompanionApp::setlist, RecorderMacStatus{}).error().message,
            "Geen geverifieerde appstatuskoppeling");
  CompanionEntry mixlane = entry;
  mixlane.app = CompanionApp::mixlane;
  EXPECT_EQ(activate_app(CompanionApp::setlist, mixlane, true).error().message, "Verkeerde appkoppeling");
  CompanionEntry no_port = entry;
  no_port.port = 0;
  EXPECT_EQ(activate_app(CompanionApp::setlist, no_port, true).error().message, "Verkeerde appkoppeling");

  // A stale entry: a port where nobody listens.
  auto [listener, port] = test::listen_on_loopback();
  listener.close();
  CompanionEntry stale = entry;
  stale.port = port;
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(activate_app(CompanionApp::setlist, stale, true).error().message, "App is afgesloten");
  std::ofstream(registration.path) << entry_text(stale);
  EXPECT_EQ(query_app(CompanionApp::setlist, Diagnostics{}).error().message,
            "Zezododa is niet bereikbaar op dit toestel");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
}

// Replies that are not the verified answer to the question asked: an
// answering side of our own that says the wrong things.
TEST(CompanionAsker, RefusesUnverifiedReplies) {
  test::ScratchFolder folder;
  test::ScopedEnvironment environment;
  environment.set("DIVADI_SHOW_DATA", folder.path());
  struct Case {
    Value reply;
    bool activation;
    const char* message;  // nullptr: success
  };
  const Case cases[] = {
      {Value{{"app", "setlist"}, {"query", "diagnostics"}, {"value", nullptr}}, false,
       "Zezododa gaf geen geverifieerd antwoord op deze appstatusvraag"},
      {Value{{"app", "setlist"}, {"query", Value{{"diagnostics", nullptr}}}, {"value", 1}}, false,
       "Zezododa gaf geen geverifieerd antwoord op deze appstatusvraag"},
      {Value{{"app", "mixlane"}, {"query", "diagnostics"}, {"value", 1}}, false,
       "Zezododa gaf geen geverifieerd antwoord op deze appstatusvraag"},
      {Value{{"app", "setlist"}, {"query", "diagnostics"}, {"value", 1}, {"error", "Bezet"}}, false, "Bezet"},
      {Value{{"app", "setlist"}, {"query", "diagnostics"}, {"value", 1}}, false, nullptr},
      {Value{{"ready", "mixlane"}}, true, "App kon niet worden geactiveerd"},
      {Value{{"ready", "setlist"}, {"extra", 1}}, true, "App kon niet worden geactiveerd"},
      {Value{{"error", "App sluit af; open de app opnieuw"}}, true, "App sluit af; open de app opnieuw"},
  };
  for (const auto& c : cases) {
    auto [listener, port] = test::listen_on_loopback();
    CompanionEntry entry{CompanionApp::setlist, port, {}};
    entry.key[3] = 3;
    std::ofstream(folder.file("companion.json")) << entry_text(entry);
    std::thread answering([&, listener = std::move(listener)]() mutable {
      wire::Socket accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
      auto session = wire::open_session(std::move(accepted), entry.key, false, wire::labels::companion);
      if (session && wire::receive_value(*session)) (void)wire::send_value(*session, c.reply);
    });
    const auto failure = [&]() -> std::optional<std::string> {
      if (c.activation) {
        const auto done = activate_app(CompanionApp::setlist, entry, true);
        return done ? std::nullopt : std::optional<std::string>(done.error().message);
      }
      const auto answer = query_app(CompanionApp::setlist, Diagnostics{});
      return answer ? std::nullopt : std::optional<std::string>(answer.error().message);
    }();
    answering.join();
    if (c.message == nullptr) {
      EXPECT_FALSE(failure.has_value()) << c.reply.dump();
    } else {
      EXPECT_EQ(failure.value_or("(success)"), c.message) << c.reply.dump();
    }
  }
}

}  // namespace
}  // namespace network::companion
