/*
 * Drives check_for_update with scripted answers and a clock set by hand, so no test needs a
 * network or has to wait. Checker ties the script, the cache and the clock together, and a test
 * moves to its next situation by changing the script or adding to now between two calls. The tests
 * follow an answer from its transport outcome to a status or message, then look at the request
 * sent, at how long an outcome is reused and at what the cache tells about the newest version.
 */
#include "network/updates/check.hpp"

#include <gtest/gtest.h>

#include "network/tests/updates/fake_fetch.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

// Holds one release, for linux, with a version above the 0.9.56 that Checker passes; that is why a
// good answer gives "available".
std::string manifest_text() {
  return Value{{"schema", 1},
               {"releases", Value::array({Value{{"app", "zezododa"},
                                                {"platform", "linux"},
                                                {"version", "1.0.0"},
                                                {"url", "https://divadi.nl/downloads/DIVADI_zezododa_1.0.0.zip"},
                                                {"size", 10},
                                                {"sha256", std::string(64, '0')}}})}}
      .dump();
}

// An empty manifest padded with spaces to `size` bytes.
std::string padded(std::size_t size) {
  // This text is 26 bytes long and size must be at least that, because the subtraction below is
  // unsigned. For 65,536 it adds 65,510 spaces.
  std::string text = R"({"schema":1,"releases":[]})";
  return text + std::string(size - text.size(), ' ');
}

// Each Checker has its own empty cache, so tests and table cases do not see each other's answers.
// The clock function reads now at the moment it is called, so adding to now is enough to age an
// entry.
struct Checker {
  testing::ScriptedFetch fetch;
  CheckCache cache;
  std::chrono::steady_clock::time_point now{};

  core::Result<Value> check(bool force) {
    return check_for_update("linux", "0.9.56", force, {fetch.fetch(), [this] { return now; }, &cache});
  }
  // Folds a state and an error into one string, so that the tests can compare either with a plain
  // text.
  std::string outcome(bool force) {
    const auto state = check(force);
    return state.ok() ? (*state)["status"].get<std::string>() : state.error().message;
  }
};

// What the answer's transport, status and body turn into.
TEST(UpdateCheck, TurnsEachAnswerIntoAStateOrMessage) {
  using Outcome = Fetched::Outcome;
  struct Case {
    testing::Script script;
    std::string expected;
  };
  // The limit applies to the body as a whole: two pieces of 40,000 bytes are refused together
  // although each would fit. Exactly 65,536 bytes still passes and gives "unsupported", as its
  // release list is empty, and one byte more is too large. The manifest split after nine bytes
  // shows that pieces are joined before they are parsed.
  const Case cases[] = {
      {{.pieces = {manifest_text()}}, "available"},
      {{.pieces = {manifest_text().substr(0, 9), manifest_text().substr(9)}}, "available"},
      {{.outcome = Outcome::no_client}, "Updatecontrole kon niet starten"},
      {{.outcome = Outcome::no_answer}, "Geen verbinding met de updateserver. Probeer het later opnieuw."},
      {{.status = 302}, "Updateserver tijdelijk niet beschikbaar. Probeer het later opnieuw."},
      {{.status = 500}, "Updateserver tijdelijk niet beschikbaar. Probeer het later opnieuw."},
      {{.outcome = Outcome::broken, .pieces = {"{\"schema\""}}, "Updateoverzicht niet volledig ontvangen"},
      {{.status = 404, .pieces = {"niet hier"}}, "Updateserver tijdelijk niet beschikbaar. Probeer het later opnieuw."},
      {{.pieces = {padded(40'000), std::string(40'000, ' ')}}, "Updateoverzicht te groot"},
      {{.pieces = {"{niet json"}}, "Updateoverzicht niet herkend"},
      {{.pieces = {padded(65'536)}}, "unsupported"},
      {{.pieces = {padded(65'537)}}, "Updateoverzicht te groot"},
  };
  for (const auto& c : cases) {
    Checker checker;
    checker.fetch.script = c.script;
    EXPECT_EQ(checker.outcome(true), c.expected) << c.expected;
  }
}

// The request itself: the manifest address, its Accept header, 5 s, and an
// automatic check that stays on this device's own connection.
TEST(UpdateCheck, AsksForTheManifestDirectlyUnlessForced) {
  Checker checker;
  // The order matters: the forced check comes second and still sends a request, although the first
  // has just left a good answer in the cache.
  checker.fetch.script.pieces = {manifest_text()};
  (void)checker.check(false);
  (void)checker.check(true);
  ASSERT_EQ(checker.fetch.requests.size(), 2u);
  EXPECT_EQ(checker.fetch.requests[0].url, "https://divadi.nl/downloads/updates.json");
  EXPECT_EQ(checker.fetch.requests[0].accept, "application/json");
  EXPECT_EQ(checker.fetch.requests[0].timeout, 5s);
  EXPECT_TRUE(checker.fetch.requests[0].direct_only);
  EXPECT_FALSE(checker.fetch.requests[1].direct_only);
}

// A failure is repeated for 10 minutes, a good answer for 6 hours; a forced
// check always asks and refreshes the entry for later checks.
TEST(UpdateCheck, CachesFailuresBrieflyAndAnswersLong) {
  Checker checker;
  checker.fetch.script.outcome = Fetched::Outcome::no_answer;
  EXPECT_EQ(checker.outcome(false), "Geen verbinding met de updateserver. Probeer het later opnieuw.");
  checker.fetch.script = {.pieces = {manifest_text()}};
  // One second short of the 600 for a failure, so the old message returns although the script
  // would now succeed.
  checker.now += 599s;
  EXPECT_EQ(checker.outcome(false), "Geen verbinding met de updateserver. Probeer het later opnieuw.");
  EXPECT_EQ(checker.fetch.requests.size(), 1u);
  // This answer replaces the failure and starts the six hours at 599 s on the test's clock.
  EXPECT_EQ(checker.outcome(true), "available");
  EXPECT_EQ(checker.fetch.requests.size(), 2u);

  checker.fetch.script.outcome = Fetched::Outcome::no_answer;
  // Six hours are 21,600 s, so the entry has one second left and the failing script is not asked.
  // The next second reaches the limit exactly, and at that point the entry no longer counts: a
  // third request goes out.
  checker.now += 21'599s;
  EXPECT_EQ(checker.outcome(false), "available");
  EXPECT_EQ(checker.fetch.requests.size(), 2u);
  checker.now += 1s;
  EXPECT_EQ(checker.outcome(false), "Geen verbinding met de updateserver. Probeer het later opnieuw.");
  EXPECT_EQ(checker.fetch.requests.size(), 3u);
}

// The diagnostics read the newest release from the cache, never a failure.
TEST(UpdateCheck, TellsTheCachedLatestVersion) {
  Checker checker;
  EXPECT_EQ(latest_cached_version("linux", "0.9.56", checker.cache), std::nullopt);
  // A failed check leaves the same result as an empty cache: no version.
  checker.fetch.script.status = 503;
  (void)checker.check(true);
  EXPECT_EQ(latest_cached_version("linux", "0.9.56", checker.cache), std::nullopt);
  checker.fetch.script = {.pieces = {manifest_text()}};
  (void)checker.check(true);
  EXPECT_EQ(latest_cached_version("linux", "0.9.56", checker.cache), "1.0.0");
  // The entry answers for the version it was checked with. 1.0.0 is newer than 0.9.57 too, yet no
  // check was made for 0.9.57.
  EXPECT_EQ(latest_cached_version("linux", "0.9.57", checker.cache), std::nullopt);
}

}  // namespace
}  // namespace network::updates
