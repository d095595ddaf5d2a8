#include "mirl/web/service_client.hpp"

#include <gtest/gtest.h>

#include "mirl/tests/assistant_stand_in.hpp"
#include "mirl/web/allowed_request.hpp"

namespace {

using core::json::Value;
using mirl::test::origin;
using mirl::test::reply;

const std::string base = "/api/bandapp/v1/assistant";
// A well-formed client key: 64 lowercase hexadecimal digits.
const std::string key(64, 'c');
const std::string unreachable =
    "Mirl is niet bereikbaar: geen internet of geen brug. De storingskaart werkt ook offline.";

TEST(MirlReadResponse, KeepsTheServiceMembersAndNamesTheStatus) {
  struct Case {
    long status;
    std::string body;
    std::string error;
  };
  // The service's own error text wins if the body is an object with a textual error. Otherwise the
  // status picks the message: 401 and 404 have their own, 500 and 302 get the general one with the
  // number. An empty body, HTML, an array or a numeric error all fall back this way.
  const Case cases[] = {
      {401, R"({"error":"Code ingetrokken","retry":false})", "Code ingetrokken"},
      {401, "", "Apparaatcode is verlopen of ingetrokken; vraag Anna om een nieuwe"},
      {404, R"({"error":7})", "Mirl of dit gesprek bestaat niet (meer)"},
      {500, "<html>oops</html>", "Mirl gaf een fout (HTTP 500)"},
      {302, "[1,2]", "Mirl gaf een fout (HTTP 302)"},
      {302, R"({"error":"Elders"})", "Elders"},
  };
  for (const auto& c : cases) {
    const auto value = mirl::web::read_response(c.status, c.body);
    EXPECT_EQ(value["error"], c.error) << c.body;
    EXPECT_EQ(value["status"], c.status) << c.body;
  }
  // Other members such as retry survive, but a status sent in the body is replaced by the real
  // HTTP status.
  const auto kept = mirl::web::read_response(401, R"({"error":"Code ingetrokken","retry":false,"status":"x"})");
  EXPECT_EQ(kept, (Value{{"error", "Code ingetrokken"}, {"retry", false}, {"status", 401}}));
}

TEST(MirlServiceClient, OnlyTheServiceOriginIsAccepted) {
  // The origin must match exactly: a trailing slash, plain http or another domain is refused.
  for (const std::string& address :
       {origin + "/", std::string("http://divadi.nl"), std::string("https://divadi.org")}) {
    const auto client = mirl::web::service_client(address, false);
    ASSERT_FALSE(client) << address;
    EXPECT_EQ(client.error().message, "Mirl praat alleen met divadi.nl");
    const auto answer = mirl::web::post_json(address, "t", "GET", "/usage", std::nullopt, std::nullopt);
    ASSERT_FALSE(answer);
    // No status member, because no request was made.
    EXPECT_EQ(answer.error(), (Value{{"error", "Mirl praat alleen met divadi.nl"}}));
  }
}

class MirlServiceRequests : public ::testing::Test {
 protected:
  mirl::test::AssistantStandIn service;

  // Sends as the desktop does, with neither a body nor a client key.
  mirl::web::ServiceAnswer desktop(const std::string& method, const std::string& path) {
    return mirl::web::post_json(origin, "token-1", method, path, std::nullopt, std::nullopt);
  }
};

TEST_F(MirlServiceRequests, DesktopRequestsOutsideTheListSendNothing) {
  service.plan({{"GET " + base + "/usage", {reply(200, R"({"used":3})")}}});
  // The refused requests go first, so that one slipping through would be reported ahead of the
  // permitted /usage.
  for (const auto& [method, path] : {std::pair{"GET", "/usage/"}, {"PUT", "/memory"}, {"GET", "conversations"}}) {
    const auto refused = desktop(method, path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Value{{"error", "Deze Mirl-aanvraag is niet toegestaan"}}));
  }
  const auto answer = desktop("GET", "/usage");
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (Value{{"used", 3}}));
  const auto request = service.next_request();
  EXPECT_EQ(request["path"], base + "/usage");  // the first request that arrived
  EXPECT_EQ(request["headers"]["authorization"], "Bearer token-1");
  EXPECT_EQ(request["headers"]["accept"], "application/json");
  EXPECT_EQ(request["headers"]["user-agent"], "DIVADI-Zezododa-Mirl/0.1.0");
  // Without a key and a body, their two headers are absent and not empty.
  EXPECT_FALSE(request["headers"].contains("x-mirl-web-client"));
  EXPECT_FALSE(request["headers"].contains("content-type"));
}

TEST_F(MirlServiceRequests, BrowserRequestsCarryTheKeyAndTheBody) {
  service.plan({{"POST " + base + "/conversations", {reply(201, R"({"id":"x"})")}}});
  const auto answer =
      mirl::web::allowed_service_request(origin, "t", key, "POST", "/conversations", Value{{"b", 1}, {"a", "é"}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (Value{{"id", "x"}}));
  const auto request = service.next_request();
  EXPECT_EQ(request["headers"]["x-mirl-web-client"], key);
  EXPECT_EQ(request["headers"]["content-type"], "application/json");
  // The body travels as compact JSON with sorted keys, a before b whatever the order given, and é
  // stays as it is instead of being escaped.
  EXPECT_EQ(request["body"], R"({"a":"é","b":1})");
}

TEST_F(MirlServiceRequests, RefusedBrowserRequestsSendNothingAndHaveNoStatus) {
  service.plan({{"GET " + base, {reply(200, "{}")}}});
  // Wrong in one way each: capitals, one digit short, one too many, and a letter outside
  // hexadecimal.
  for (const auto& bad_key :
       {std::string(64, 'C'), std::string(63, 'c'), std::string(65, 'c'), std::string(63, 'c') + "g"}) {
    const auto refused = mirl::web::allowed_service_request(origin, "t", bad_key, "GET", "", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (Value{{"error", "Deze Mirl-webaanvraag is niet toegestaan"}}));
  }
  // The key is good here, but POST on the root is not in the browser list. Had it been sent, the
  // method read back below would be POST.
  EXPECT_FALSE(mirl::web::allowed_service_request(origin, "t", key, "POST", "", std::nullopt));
  ASSERT_TRUE(mirl::web::allowed_service_request(origin, "t", key, "GET", "", std::nullopt));
  EXPECT_EQ(service.next_request()["method"], "GET");
}

TEST_F(MirlServiceRequests, SuccessBodiesAreBoundedAndMustBeJson) {
  // 1,048,574 characters and two quotes make exactly 1 MiB, the largest body accepted. The added
  // space keeps the JSON valid but takes it one byte over.
  const std::string exact = "\"" + std::string(1'048'574, 'x') + "\"";
  service.plan(
      {{"GET " + base + "/usage", {reply(204, ""), reply(200, exact), reply(200, exact + " "), reply(200, "{nope")}}});
  // In step with the planned replies; the empty text marks the one that must succeed. A 204 counts
  // as unreadable because its empty body is not JSON.
  const std::string messages[] = {"Antwoord van Mirl is onleesbaar", "", "Antwoord van Mirl is te groot",
                                  "Antwoord van Mirl is onleesbaar"};
  for (const auto& message : messages) {
    const auto answer = desktop("GET", "/usage");
    if (message.empty()) {
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->get_ref<const std::string&>().size(), 1'048'574u);
    } else {
      ASSERT_FALSE(answer) << message;
      EXPECT_EQ(answer.error(), (Value{{"error", message}}));
    }
  }
}

TEST_F(MirlServiceRequests, ErrorAnswersAndRedirectsAreNotFollowed) {
  // A redirect is treated as a failed status, so the reply to the caller is the general error with
  // 302 in it.
  Value redirect = reply(302, "");
  redirect["headers"].push_back(Value::array({"Location", "/usage"}));
  service.plan({{"GET " + base, {reply(500, "<html></html>", "text/html"), redirect}}});
  for (const long status : {500L, 302L}) {
    const auto answer = desktop("GET", "");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error()["status"], status);
    EXPECT_EQ(answer.error()["error"], "Mirl gaf een fout (HTTP " + std::to_string(status) + ")");
  }
  // Had the redirect been followed, its target would be the third request.
  EXPECT_TRUE(desktop("GET", "/memory").error().contains("status"));  // the plan's default 404
  for (const auto& path : {base, base, base + "/memory"}) EXPECT_EQ(service.next_request()["path"], path);
}

// An answer that never came is the offline message; one whose head came
// and whose body broke off is an interrupted answer, or the service's error
// for a failed status.
TEST_F(MirlServiceRequests, FailuresByWhereTheyHappen) {
  // Ends the connection after the given number of body bytes. The full body is 10 bytes, so 0
  // stops right after the head and 4 stops partway through.
  const auto cut = [](int status, int after) {
    Value cut = reply(status, R"({"used":3})");
    cut["drop_after"] = after;
    return cut;
  };
  // The broken 500 reads as a service error and not as an interruption: the status is already
  // known, and the missing body just leaves the general text.
  const std::pair<Value, std::string> cases[] = {
      {Value{{"unanswered", true}}, unreachable},
      {cut(200, 0), "Antwoord van Mirl onderbroken"},
      {cut(200, 4), "Antwoord van Mirl onderbroken"},
      {cut(500, 0), "Mirl gaf een fout (HTTP 500)"},
  };
  for (const auto& [planned, message] : cases) {
    service.plan({{"GET " + base + "/usage", {planned}}});
    const auto answer = desktop("GET", "/usage");
    ASSERT_FALSE(answer) << planned.dump();
    EXPECT_EQ(answer.error()["error"], message) << planned.dump();
  }
}

TEST_F(MirlServiceRequests, AnInvalidMethodTokenIsRefused) {
  // A space cannot occur in an HTTP method. With a client key given, the refusal is about the
  // method's form, not the desktop list's message.
  const auto answer = mirl::web::post_json(origin, "t", "GE T", "", std::nullopt, key);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), (Value{{"error", "Ongeldige methode"}}));
}

TEST(MirlServiceUnreachable, NoAnswerIsTheOfflineMessage) {
  network::test::ScopedEnvironment environment;
  network::test::ScratchFolder folder;
  // Both data folders point at the scratch folder, which keeps the test away from the user's own
  // data.
  environment.set("DIVADI_SHOW_DATA", folder.path());
  environment.set("XDG_DATA_HOME", folder.path());
  network::test::point_service_at(environment, 1);  // nothing listens on port 1
  const auto answer = mirl::web::post_json(origin, "t", "GET", "", std::nullopt, std::nullopt);
  ASSERT_FALSE(answer);
  // The connection fails before a reply begins, so the error has the offline text and no status.
  EXPECT_EQ(answer.error(), (Value{{"error", unreachable}}));
}

}  // namespace
