/*
 * Drives support requests through dispatch with a fake app and scripted sibling apps, and compares
 * the results as text. Dispatch takes the member from the profile saved in the test's folder, may
 * ask the siblings, and hands accepted requests to the fake peer. The tests tell the stages apart
 * by the traces these leave: the message, the siblings asked, the peer's events and the document
 * it was given. Sibling answers are used up as they are given, so a test must queue one for every
 * question it wants answered.
 */
#include "app/support/dispatch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/tests/fakes.hpp"
#include "core/json/canonical.hpp"
#include "network/diagnostics/snapshot.hpp"
#include "network/suite/store.hpp"
#include "network/diagnostics/log_store.hpp"
#include "network/updates/check.hpp"
#include "app/support/diagnostics_report.hpp"

namespace app::support {
namespace {

using core::json::Value;
using network::companion::CompanionApp;

const network::Profile anna{
    1, 0, "divadi", "Anna", "6f9619ff-8b86-4011-b42d-00000000aaaa", "6f9619ff-8b86-4011-b42d-00000000bbbb"};

// The role has to be spelled exactly "beheer" to count as administrator: a later test sends
// "Beheer" and gets a plain member.
Value admin_report() { return Value{{"app", "mixlane"}, {"mirl", {{"role", "beheer"}}}, {"available", true}}; }

// The sibling apps as the support code asks them: each answer in turn, or
// unreachable once the answers run out; every question is noted.
struct Siblings {
  std::map<CompanionApp, std::vector<core::Result<Value>>> answers;
  std::vector<std::string> asked;

  // The returned function points back at this object, so the object must outlive it; functions
  // from several calls share the same queues and the same list of questions.
  AskSibling ask() {
    return [this](CompanionApp app) -> core::Result<Value> {
      // Noted before the queue is looked at, so a question that finds the app unreachable counts
      // as asked too. An app without queued answers gets an empty queue from the lookup below.
      asked.emplace_back(network::companion::app_id(app));
      auto& queue = answers[app];
      if (queue.empty()) return core::fail("niet bereikbaar");
      auto answer = queue.front();
      queue.erase(queue.begin());
      return answer;
    };
  }
};

class SupportApi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name in the path keeps tests that run at the same time out of each other's
    // folders; clearing the folder first drops what an interrupted run left behind.
    folder = ::testing::TempDir() + "divadi-support-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fake.context->data_folder = folder;
    ASSERT_TRUE(network::save_suite_profile(folder, anna).ok());
    fake.events->clear();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  core::Result<Value> run(const char* text) { return dispatch(fake.context.get(), Value::parse(text), siblings.ask()); }
  std::string message(const char* text) {
    const auto result = run(text);
    return result.ok() ? "ok: " + result->dump() : result.error().message;
  }

  testing::FakeApp fake;
  Siblings siblings;
  std::string folder;
};

// The request's checks in their order; none of them reaches the peer side.
TEST_F(SupportApi, RefusesMalformedRequests) {
  struct Case {
    const char* request;
    const char* message;
  };
  // "send" must be a real boolean: the text "true" is refused just like a missing one. Operation
  // names are matched with their case, and an extra field is refused even beside a valid
  // operation.
  const Case cases[] = {
      {R"([])", "Ongeldige hulpvraag"},
      {R"("pending")", "Ongeldige hulpvraag"},
      {R"({"op":"diagnose","approve":true})", "Onbekend diagnoseveld"},
      {R"({"op":"pending","input":{}})", "Onbekend diagnoseveld"},
      {R"({})", "Onbekende diagnoseactie"},
      {R"({"op":"DIAGNOSE"})", "Onbekende diagnoseactie"},
      {R"({"op":5})", "Onbekende diagnoseactie"},
      {R"({"op":"remote"})", "Toestel ontbreekt"},
      {R"({"op":"remote","device":7})", "Toestel ontbreekt"},
      {R"({"op":"remote_status"})", "Verzoek ontbreekt"},
      {R"({"op":"answer","request_id":"r1"})", "Kies Sturen of Niet nu"},
      {R"({"op":"answer","request_id":"r1","send":"true"})", "Kies Sturen of Niet nu"},
      {R"({"op":"answer","send":true})", "Verzoek ontbreekt"},
  };
  for (const auto& c : cases) EXPECT_EQ(message(c.request), c.message) << c.request;
  EXPECT_TRUE(fake.events->empty());
  // Only the status question needs the administrator flag before its check.
  EXPECT_EQ(siblings.asked, std::vector<std::string>{"mixlane"});
}

TEST_F(SupportApi, NeedsTheAppAndAChosenName) {
  EXPECT_EQ(dispatch(nullptr, Value::parse(R"({"op":"pending"})"), siblings.ask()).error().message,
            "Zezododa is nog niet gereed");
  // Without the folder there is no saved profile. The name is checked before the request's shape,
  // since even [] and an unknown operation get this message instead of their own.
  std::filesystem::remove_all(folder);
  for (const char* request : {R"({"op":"pending"})", R"({"op":"nope"})", R"([])"})
    EXPECT_EQ(message(request), "Kies eerst je naam") << request;
  EXPECT_TRUE(fake.events->empty());
}

// The member of the suite profile and the mixer app's word on the role go
// to the peer side, whose answer comes back unchanged.
TEST_F(SupportApi, RoutesTheRequestsOfTheBand) {
  // One report only: "remote" uses it up and goes out as admin, then "remote_status" finds the
  // mixer app unreachable and falls back to member instead of failing.
  siblings.answers[CompanionApp::mixlane] = {admin_report()};
  EXPECT_EQ(message(R"({"op":"remote","device":"Tablet"})"), R"(ok: {"support":"remote Tablet Anna admin"})");
  EXPECT_EQ(message(R"({"op":"remote_status","request_id":"r1"})"),
            R"(ok: {"support":"remote_status Anna member r1"})");
  EXPECT_EQ(message(R"({"op":"pending"})"), R"(ok: {"support":"pending"})");
  siblings.answers[CompanionApp::mixlane] = {Value{{"app", "mixlane"}, {"mirl", {{"role", "Beheer"}}}}};
  EXPECT_EQ(message(R"({"op":"remote","device":"Tablet"})"), R"(ok: {"support":"remote Tablet Anna member"})");
  // Four requests but three questions, because "pending" needs no role.
  EXPECT_EQ(siblings.asked, (std::vector<std::string>{"mixlane", "mixlane", "mixlane"}));
}

// "Niet nu" builds nothing and asks no app; "Sturen" hands over this
// device's own document, without the band block even for an administrator.
TEST_F(SupportApi, AnswersOnlyWithConsent) {
  EXPECT_EQ(message(R"({"op":"answer","request_id":"r1","send":false})"), R"(ok: {"support":"answer r1 without"})");
  EXPECT_TRUE(siblings.asked.empty());
  EXPECT_FALSE(fake.peer->answered);

  siblings.answers[CompanionApp::mixlane] = {admin_report()};
  EXPECT_EQ(message(R"({"op":"answer","request_id":"r1","send":true})"), R"(ok: {"support":"answer r1 with"})");
  ASSERT_TRUE(fake.peer->answered);
  const Value& document = *fake.peer->answered;
  EXPECT_TRUE(network::diagnostics::snapshot_document(document).ok());
  EXPECT_EQ(document["member"], "Anna");
  EXPECT_FALSE(document.contains("band"));
  EXPECT_EQ(siblings.asked, (std::vector<std::string>{"mixlane", "recorder"}));
  ASSERT_EQ(document["apps"].size(), 3u);
  EXPECT_EQ(document["apps"][0]["app"], "zezododa");
  EXPECT_EQ(document["apps"][0]["latest_version"], nullptr);
  EXPECT_EQ(document["apps"][0]["available"], true);
  EXPECT_EQ(document["apps"][1]["mirl"]["role"], "beheer");
  // The recorder had no answer queued. It still gets an entry, marked unavailable and with a line
  // saying so in its logs, which keeps the number of apps at three.
  EXPECT_EQ(document["apps"][2]["available"], false);
  EXPECT_EQ(document["apps"][2]["logs"][0], "App niet actief of nog niet bereikbaar; geïnstalleerde versie onbekend.");
  EXPECT_EQ(std::count(fake.events->begin(), fake.events->end(), "support report"), 0);

  fake.peer->status = Value{{"error", "x"}};
  // A sibling that answers under an unknown app name spoils the whole document, unlike one that
  // stays silent. The last event is still that of r1, so r2 did not reach the peer.
  siblings.answers[CompanionApp::mixlane] = {Value{{"app", "brug"}}};
  EXPECT_EQ(message(R"({"op":"answer","request_id":"r2","send":true})"), "Onbekende diagnose-app");
  EXPECT_EQ(fake.events->back(), "peer answer r1 with");
}

// This app's entry carries the captured failures, redacted, before the
// current errors, and the newest release the last check found.
TEST_F(SupportApi, OwnReportCarriesCapturedLinesAndTheLatestRelease) {
  network::diagnostics::capture_log("Fout bij 192.168.1.20:17768 verbinding");
  fake.peer->status = Value{{"error", "Peer 123456 weg"}};
  network::updates::check_cache().store(network::updates::cache_key("linux", "0.9.56"),
                                        {std::chrono::steady_clock::now(), Value{{"release", {{"version", "1.0.0"}}}}});
  const Value own = *collect_diagnostics(*fake.context);
  // Replaces the release with a failed check, which the last line of the test reads as null. It
  // also keeps 1.0.0 from showing up in tests that run later in the same process, where the cache
  // lives on.
  network::updates::check_cache().store(network::updates::cache_key("linux", "0.9.56"),
                                        {std::chrono::steady_clock::now(), core::fail("Updateoverzicht te groot")});
  EXPECT_EQ(own["latest_version"], "1.0.0");
  // Without the gateway's client settings its status says unavailable.
  EXPECT_EQ(own["network"]["bridge_available"], false);
  const Value& logs = own["logs"];
  // Counted from the end, since lines captured earlier in the process may stand in front.
  ASSERT_GE(logs.size(), 2u);
  EXPECT_EQ(logs[logs.size() - 2], "Fout bij [weggefilterd] verbinding");
  EXPECT_EQ(logs.back(), "Peer [weggefilterd] weg");
  EXPECT_EQ((*collect_diagnostics(*fake.context))["latest_version"], nullptr);
}

// The band block needs the mixer app's "beheer" twice: asked first, and in
// its own entry of the document.
TEST_F(SupportApi, DiagnoseAddsTheBandForAnAdministrator) {
  // Two of the four peers count as online: the one marked false and the bare number 3 do not,
  // giving online_count 2. Not publishing while following_live is set gives the role "follower".
  fake.peer->status =
      Value{{"publish", false},
            {"following_live", true},
            {"peers", Value::array({Value{{"online", true}}, Value{{"online", false}}, 3, Value{{"online", true}}})}};
  fake.peer->band_report =
      Value{{"outdated", Value::array({Value{{"member", "Bram"}, {"app", "recorder"}, {"version", "0.9.1"}}})},
            {"unknown_count", 1}};
  siblings.answers[CompanionApp::mixlane] = {admin_report(), admin_report()};
  const Value document = *run(R"({"op":"diagnose"})");
  EXPECT_EQ(document["band"], Value::parse(R"({"online_count":2,"unknown_count":1,"role":"follower",
      "outdated":[{"member":"Bram","app":"recorder","version":"0.9.1"}]})"));

  // One report passes the first question but leaves the mixer app's entry unavailable, so the band
  // is left out. The call after it finds the queue empty and does not even ask the peer for a band
  // report.
  siblings.answers[CompanionApp::mixlane] = {admin_report()};
  EXPECT_FALSE(run(R"({"op":"diagnose"})")->contains("band"));
  fake.events->clear();
  EXPECT_FALSE(run(R"({"op":"diagnose"})")->contains("band"));
  EXPECT_TRUE(fake.events->empty()) << "no support report without an administrator";
}

// What leaves in a diagnosis holds no key, grant or token, wherever the
// raw reports carried them.
TEST_F(SupportApi, DocumentCarriesNoSecretOfItsSources) {
  const std::string key = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  const std::string grant = "divadi-cloud-1|https://divadi.nl|QW7vIS2kgjDagD4cEhL6CDB2UUqt";
  const std::string token = "ipc-token-" + std::string(40, 'c');
  fake.peer->status = Value{{"error", "sleutel " + key + " weg"}, {"key", key}};
  Value mixer = admin_report();
  mixer["token"] = token;
  mixer["mixer"] = Value{{"model", "grant " + grant}, {"last_error", "token: " + token}, {"key", key}};
  mixer["logs"] = Value::array({"key=" + key, grant, "Bearer " + token});
  mixer["mirl"]["status"] = grant;
  siblings.answers[CompanionApp::mixlane] = {mixer};
  siblings.answers[CompanionApp::recorder] = {Value{{"app", "recorder"}, {"recorder", {{"last_error", key}}}}};
  ASSERT_TRUE(run(R"({"op":"answer","request_id":"r1","send":true})").ok());
  const std::string text = core::json::canonical_text(*fake.peer->answered);
  // The last part of the grant is looked for on its own too: cutting only the beginning would
  // break the match on the whole while leaving that part readable.
  for (const std::string& secret : {key, grant, token, std::string("QW7vIS2kgjDagD4cEhL6CDB2UUqt")})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
}

}  // namespace
}  // namespace app::support
