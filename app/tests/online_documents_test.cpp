/*
 * Tests fetching JSON documents from the online library service and building a leader's library
 * store from them, without real network traffic. A scripted transport takes queued replies and
 * records requests, so a test can check the resulting text as well as the URL, token and size
 * limit used. Loading a leader takes two requests: the manifest, then the snapshot it points to.
 * Replies must therefore be queued in that order before the load starts.
 */
#include <gtest/gtest.h>

#include "app/online/leader_library.hpp"
#include "app/online/service_document.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "core/crypto/sha256.hpp"
#include "core/sync/package.hpp"

namespace {

using cloud::Reply;
using cloud::test::ScriptedService;
using core::json::Value;

struct Service {
  std::shared_ptr<ScriptedService> scripted = std::make_shared<ScriptedService>();
  std::vector<std::size_t> limits;
  // The returned function captures this, so the Service must outlive every client it hands out.
  // Each transport request adds its size limit to limits, while the same scripted transport is
  // shared throughout.
  app::DocumentClient client() {
    return [this](std::size_t limit) -> std::shared_ptr<cloud::Transport> {
      limits.push_back(limit);
      return scripted;
    };
  }
};

// Folds success and failure into one string, so a table can hold either the expected JSON or the
// expected error message.
std::string text_of(const core::Result<Value>& result) { return result ? result->dump() : result.error().message; }

TEST(ServiceDocument, RouteGuardAndReplies) {
  const std::string unknown = "Onbekende bibliotheekroute";
  const std::string refused =
      "De nieuwe online koppeling kon nog niet worden bevestigd. Bestaande gegevens blijven "
      "staan.";
  // Route matching is exact and case-sensitive: "snapshots" fails here for lack of the slash,
  // while "snapshots/" is accepted below.
  for (const char* route : {"Manifest", "manifestx", "", "snapshots", "device", "agenda"}) {
    Service service;
    EXPECT_EQ(text_of(app::cloud_get_json(route, "t", 10, service.client())), unknown) << route;
    // An unknown route must be refused before anything is sent.
    EXPECT_TRUE(service.scripted->requests.empty());
  }
  struct Case {
    // An empty optional stands for a transport that got no reply at all, as opposed to an HTTP
    // error status.
    std::optional<Reply> reply;
    std::string expected;
  } cases[] = {
      {Reply{200, {}, R"({"a":1})", false}, R"({"a":1})"},
      {Reply{200, {}, R"({"a":12345})", false}, R"({"a":12345})"},  // exactly the limit of 11
      {Reply{200, {}, R"({"a":123456})", false}, "Bibliotheekantwoord te groot"},
      {Reply{200, {}, "", false}, "Bibliotheekantwoord ongeldig"},
      {Reply{200, {}, "{}{}", false}, "Bibliotheekantwoord ongeldig"},
      {Reply{200, {}, "{\"a\":", true}, "Bibliotheekoverdracht onderbroken"},
      {Reply{302, {}, "", false}, refused},
      {Reply{401, {}, "", false}, refused},
      {Reply{500, {}, "", false}, refused},
      {std::nullopt, "Koppelen heeft internet nodig; bestaande gegevens blijven staan"},
  };
  // With a limit of 11, {"a":12345} is 11 bytes and passes, while one more digit makes 12 and is
  // refused. The interrupted reply also holds incomplete JSON, yet must report the interruption
  // rather than invalid content.
  for (const auto& c : cases) {
    Service service;
    service.scripted->answers.push_back([reply = c.reply](const cloud::Request&) { return reply; });
    EXPECT_EQ(text_of(app::cloud_get_json("snapshots/", "tok", 11, service.client())), c.expected);
    // ASSERT stops the test here, since indexing requests[0] below needs an entry.
    ASSERT_EQ(service.scripted->requests.size(), 1u);
    EXPECT_EQ(service.scripted->requests[0].url, "https://divadi.nl/api/bandapp/v1/snapshots/");
    EXPECT_EQ(service.scripted->requests[0].token, "tok");
  }
  // A factory that yields a null transport must give an error, not a crash.
  Service broken;
  const app::DocumentClient none = [](std::size_t) { return nullptr; };
  EXPECT_EQ(text_of(app::cloud_get_json("manifest", "t", 10, none)), "Koppelen niet beschikbaar");
}

class LeaderLibrary : public ::testing::Test {
 protected:
  const std::string leader = "inst-leader";
  const std::string id = "AAAAAAAA-0000-4000-8000-000000000001";
  std::string package_text() {
    core::sync::Store store(std::string(core::sync::store_format), "divadi");
    return core::sync::export_package(store).dump();
  }
  // The code has three parts split by "|": a format tag, the service origin and the token, which
  // ends up in the request.
  Value body(std::string code = "divadi-cloud-1|https://divadi.nl|tok") {
    return Value{{"code", code}, {"pairing", {{"leader", leader}}}};
  }
  void manifest(Value devices) {
    const std::string text = Value{{"devices", devices}}.dump();
    service.scripted->answers.push_back([text](const cloud::Request&) {
      return std::optional<Reply>(Reply{200, {}, text, false});
    });
  }
  void snapshot(std::string text) {
    service.scripted->answers.push_back([text](const cloud::Request&) {
      return std::optional<Reply>(Reply{200, {}, text, false});
    });
  }
  // The "store " prefix keeps a loaded library's name from being mistaken for an error message.
  std::string load(const Value& given) {
    auto store = app::load_leader_library(given, service.client());
    return store ? "store " + store->library() : store.error().message;
  }
  Service service;
};

TEST_F(LeaderLibrary, LoadsTheLeadersCurrentSnapshot) {
  const std::string hash(64, 'B');
  // The first entry matches the leader but has no current snapshot, so the search must go on to
  // the second.
  manifest(Value::array({Value{{"installation_id", leader}, {"id", "x"}},
                         Value{{"installation_id", leader}, {"id", id}, {"current", {{"hash", hash}}}}}));
  snapshot(package_text());
  EXPECT_EQ(load(body()), "store divadi");
  ASSERT_EQ(service.scripted->requests.size(), 2u);
  EXPECT_EQ(service.scripted->requests[0].token, "tok");
  EXPECT_EQ(service.scripted->requests[1].url, "https://divadi.nl/api/bandapp/v1/snapshots/" + id + "/" + hash);
  // The manifest is capped at 262,144 bytes and the much larger snapshot at 6,291,456, in request
  // order.
  EXPECT_EQ(service.limits, (std::vector<std::size_t>{262'144, 6'291'456}));
}

TEST_F(LeaderLibrary, RefusalsTable) {
  const std::string hash(64, 'b');
  struct Case {
    Value body;
    std::optional<Value> devices;  // none: no manifest request expected
    std::string expected;
  } cases[] = {
      {Value("text"), std::nullopt, "Apparaatcode ontbreekt"},
      {Value{{"code", 7}}, std::nullopt, "Apparaatcode ontbreekt"},
      {Value{{"code", "divadi-cloud-1|https://divadi.nl"}}, std::nullopt, "Onbekende koppelherkomst"},
      {Value{{"code", "Divadi-cloud-1|https://divadi.nl|tok"}}, std::nullopt, "Onbekende koppelherkomst"},
      {Value{{"code", "divadi-cloud-1|https://divadi.nl|tok"}}, Value::array(), "Leider ontbreekt"},
      {body(), Value::array(),
       "De leider heeft nog geen online bibliotheek. Werk de leider eerst bij; bestaande gegevens blijven staan."},
      {body(), Value::array({Value{{"installation_id", "INST-LEADER"}, {"id", id}, {"current", {{"hash", hash}}}}}),
       "De leider heeft nog geen online bibliotheek. Werk de leider eerst bij; bestaande gegevens blijven staan."},
      {body(), Value::array({Value{{"installation_id", leader}, {"current", Value::object()}}}),
       "Bibliotheekbron ontbreekt"},
      {body(), Value::array({Value{{"installation_id", leader}, {"id", id}, {"current", Value::object()}}}),
       "Bibliotheekversie ontbreekt"},
      {body(),
       Value::array({Value{{"installation_id", leader}, {"id", std::string(32, 'a')}, {"current", {{"hash", hash}}}}}),
       "Bibliotheekbron ongeldig"},
      {body(), Value::array({Value{{"installation_id", leader}, {"id", id}, {"current", {{"hash", hash + "b"}}}}}),
       "Bibliotheekbron ongeldig"},
  };
  for (const auto& c : cases) {
    // A fresh service per case drops leftover answers and recorded requests, so the count below
    // covers one load only.
    service = Service();
    if (c.devices) manifest(*c.devices);
    EXPECT_EQ(load(c.body), c.expected) << c.body.dump();
    // Bad codes stop before any request. The other cases stop after the manifest, so a refused
    // entry never leads to a snapshot request; a missing leader is also noticed only then.
    EXPECT_EQ(service.scripted->requests.size(), c.devices ? 1u : 0u);
  }
  service = Service();
  manifest(Value::array({Value{{"installation_id", leader}, {"id", id}, {"current", {{"hash", hash}}}}}));
  // "{}" is valid JSON, so it passes the document fetch and is refused only as a package.
  snapshot("{}");
  EXPECT_EQ(load(body()), "Bibliotheekpakket ongeldig");
}

}  // namespace
