/*
 * Checks how upload_diagnosis judges a document and turns the service's answer into a result, with
 * no network involved. The token and the post function are lambdas of the fixture: posting notes
 * token and body in sent and returns whatever answer holds at that moment. A test changes answer,
 * services or the document, calls outcome, and reads from sent whether anything went out.
 */
#include "app/support/upload.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/support/diagnostics_report.hpp"
#include "app/tests/fakes.hpp"
#include "network/suite/store.hpp"

namespace app::support {
namespace {

using core::json::Value;

const network::Profile anna{
    1, 0, "divadi", "Anna", "6f9619ff-8b86-4011-b42d-00000000aaaa", "6f9619ff-8b86-4011-b42d-00000000bbbb"};

class Upload : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "divadi-upload-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fake.context->data_folder = folder;
    ASSERT_TRUE(network::save_suite_profile(folder, anna).ok());
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // A report made with no sibling reachable is still a valid document, which the tests then alter
  // in one place.
  Value document() { return *diagnostics_report(*fake.context, false, unreachable()); }
  static AskSibling unreachable() {
    return [](network::companion::CompanionApp) -> core::Result<Value> { return core::fail("niet bereikbaar"); };
  }
  std::string outcome(const Value& diagnosis) {
    const auto result = upload_diagnosis(*fake.context, diagnosis, unreachable(), services);
    return result.ok() ? "ok: " + result->dump() : result.error().message;
  }

  testing::FakeApp fake;
  std::string folder;
  std::vector<std::string> sent;
  UploadAnswer answer{UploadAnswer::Outcome::answered, 200, R"({"id":"d1"})"};
  UploadServices services{[] { return std::optional<std::string>("vaste-token"); },
                          [this](const std::string& token, const std::string& body) {
                            // Noted before answering, so a post counts as sent even when the
                            // answer reports a failure.
                            sent.push_back(token + " " + body);
                            return answer;
                          }};
};

// How the service's answer turns into the result.
TEST_F(Upload, ReadsTheServicesAnswer) {
  using Outcome = UploadAnswer::Outcome;
  struct Case {
    UploadAnswer answer;
    std::string expected;
  };
  // The limit is 65,536 bytes: 65,534 spaces and "{}" just fit, one space more is too large. A
  // good status does not make up for a bad outcome, so unread with 200 still fails.
  const Case cases[] = {
      {{Outcome::answered, 201, R"({"id":"d1"})"}, R"(ok: {"id":"d1"})"},
      {{Outcome::answered, 200, std::string(65'534, ' ') + "{}"}, "ok: {}"},
      {{Outcome::answered, 200, std::string(65'535, ' ') + "{}"}, "Diagnose-antwoord te groot"},
      {{Outcome::answered, 204, ""}, "Diagnose-uitkomst niet herkend"},
      {{Outcome::answered, 200, "{} x"}, "Diagnose-uitkomst niet herkend"},
      {{Outcome::answered, 500, "{}"}, "Diagnose niet opgeslagen (HTTP 500). Niets herhaald."},
      {{Outcome::answered, 302, ""}, "Diagnose niet opgeslagen (HTTP 302). Niets herhaald."},
      {{Outcome::unread, 200, ""}, "Diagnose-uitkomst niet bevestigd"},
      {{Outcome::no_answer, 0, ""}, "Diagnose niet bevestigd; controleer de verbinding. Niets herhaald."},
      {{Outcome::no_client, 0, ""}, "Diagnoseclient kon niet starten"},
  };
  const Value diagnosis = document();
  for (const auto& c : cases) {
    answer = c.answer;
    EXPECT_EQ(outcome(diagnosis), c.expected) << c.expected;
  }
  // One post for each of the ten rows, so no failure leads to a second try.
  EXPECT_EQ(sent.size(), std::size(cases));
  EXPECT_TRUE(sent[0].starts_with("vaste-token {\"diagnosis\":{")) << sent[0];
}

// Refusals that come before any request: another user's document, a
// device without a token, a document that is no diagnosis.
TEST_F(Upload, RefusesBeforeSending) {
  Value other = document();
  other["member"] = "Bram";
  EXPECT_EQ(outcome(other), "Diagnose hoort bij een andere gebruiker");
  EXPECT_EQ(outcome(Value{{"protocol", "iets"}}), "Diagnose ongeldig of te groot");
  // Taken away last, so the two refusals above happen with a token at hand and have to come from
  // the document itself.
  services.token = [] { return std::optional<std::string>(); };
  EXPECT_EQ(outcome(document()), "Meld dit toestel eerst aan; diagnose is nog niet verstuurd");
  EXPECT_TRUE(sent.empty());
}

// Without an administrator's mixer app the band block does not leave.
TEST_F(Upload, DropsTheBandBlockOfANonAdministrator) {
  // The siblings are unreachable, so nothing confirms the administrator role. The block is cut out
  // and the rest still goes, rather than the upload being refused.
  Value diagnosis = document();
  diagnosis["band"] = Value{{"online_count", 2}, {"role", "self"}};
  ASSERT_EQ(outcome(diagnosis), R"(ok: {"id":"d1"})");
  ASSERT_EQ(sent.size(), 1u);
  // The quotes limit the search to a member of exactly that name.
  EXPECT_EQ(sent[0].find("\"band\""), std::string::npos) << sent[0];
}

}  // namespace
}  // namespace app::support
