#include "peer/support/support_report.hpp"

#include <gtest/gtest.h>

#include "peer/tests/peer_fixture.hpp"
#include "peer/tests/support/diagnosis_fixtures.hpp"

namespace peer::support {
namespace {

using core::json::Value;
using test::at;
using test::diagnosis;

// Which version texts count, and how they compare.
TEST(SupportReport, VersionTexts) {
  struct Case {
    const char* text;
    bool usable;
  } cases[] = {
      {"1.2.3", true},    {"0.0.0", true},
      {"+1.+2.+3", true}, {"18446744073709551615.0.0", true},
      {"1.2", false},     {"1.2.3.4", false},
      {"01.2.3", false},  {"1.02.3", false},
      {"v1.2.3", false},  {"1..3", false},
      {"1.2.", false},    {"++1.2.3", false},
      {"1.2.3 ", false},  {"18446744073709551616.0.0", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_version(c.text).has_value(), c.usable);
  }
  EXPECT_LT(*read_version("1.9.3"), *read_version("1.10.0"));
}

struct Band : test::PeerFixture {
  std::map<std::string, PeerEntry>& peers() { return shared->band.lock()->peers; }
  // Device `id`, heard `heard` s before t0, answered `answered` s before
  // t0 with `document`.
  void device(const std::string& id, int heard, std::optional<int> answered, Value document,
              RequestStatus status = RequestStatus::answered) {
    PeerEntry e;
    e.id = id;
    e.last_heard = at(-heard);
    auto held = shared->band.lock();
    held->peers.emplace(id, e);
    StoredRequest r{test::request(id, test::device, id), at(-10), {}, std::move(document), status, false};
    if (answered) r.answered_at = at(-*answered);
    held->diagnostics.requests.emplace("r-" + id, std::move(r));
  }
  Value report() { return *support_report(*shared, at(0)); }
};

Value entry(const char* app, const char* member, const char* version) {
  return {{"app", app}, {"member", member}, {"version", version}};
}

// Which devices count as answered or unknown, and which apps as outdated.
TEST(SupportReport, OutdatedAppsAndUnknownDevices) {
  Band b;
  EXPECT_EQ(b.report(), (Value{{"outdated", Value::array()}, {"unknown_count", 0}}));

  Value newer = diagnosis("Bram", "1.10.0", "1.9.3");
  Value outsider = diagnosis("Piet");
  Value two_apps = diagnosis("Anna", "2.0.0", "2.1.0", "recorder");
  two_apps["apps"].push_back({{"app", "mixlane"}, {"version", "1.0"}, {"latest_version", "2.0.0"}});
  Value other_protocol = diagnosis();
  other_protocol["protocol"] = "divadi-diagnose-2";
  b.device("a1", 0, 0, diagnosis("Anna"));    // zezododa 1.2.3 < 1.2.4
  b.device("a2", 7, 299, diagnosis("Anna"));  // the same entry once
  b.device("a3", 0, 0, two_apps);
  b.device("b1", 0, -5, newer);         // an answer time ahead counts as fresh
  b.device("p1", 0, 0, outsider);       // answered, contributes nothing
  b.device("u1", 0, 300, diagnosis());  // too old: unknown
  b.device("u2", 0, 0, diagnosis(), RequestStatus::declined);
  b.device("u3", 0, std::nullopt, Value(), RequestStatus::pending);
  b.device("u4", 0, 0, other_protocol);        // fails the check: unknown
  b.device("gone", 8, 0, diagnosis("Sanne"));  // not reachable: left out

  EXPECT_EQ(b.report(),
            (Value{{"outdated", Value::array({entry("recorder", "Anna", "2.0.0"), entry("zezododa", "Anna", "1.2.3")})},
                   {"unknown_count", 4}}));
  // The report only reads.
  EXPECT_EQ(b.shared->band.lock()->diagnostics.requests.size(), 10u);
}

// Answers of devices that are all out of reach leave an empty report.
TEST(SupportReport, NothingReachable) {
  Band b;
  b.device("a1", 8, 0, diagnosis("Anna"));
  EXPECT_EQ(b.report(), (Value{{"outdated", Value::array()}, {"unknown_count", 0}}));
}

}  // namespace
}  // namespace peer::support
