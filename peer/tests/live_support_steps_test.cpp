/*
 * Carries a diagnostics request and a soundcheck report between two devices through complete
 * sessions, then brings the answer back through a second one. Requests, reports and answers are
 * first stored in a device's shared record by direct calls, and a session moves them across. The
 * steps depend on their order: the answerer can decline only after the first session has delivered
 * the request, and the dialer learns of it only after the second.
 */
#include <gtest/gtest.h>

#include "peer/session/session_hub.hpp"
#include "peer/soundcheck/soundcheck.hpp"
#include "peer/support/diagnosis_requests.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using core::json::Value;
using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";  // dials
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";  // answers

std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

// Through the whole session table: the dialer's diagnostics request reaches
// the answerer as a request waiting for its user, and the answerer's
// soundcheck reaches the dialer's peer table; a second session carries the
// declined answer back.
TEST(LiveSupportSteps, SoundcheckAndDiagnosticsRideTheSession) {
  Device dialer{a_id}, answerer{b_id};
  // Both tables list both devices with a name and a fresh last_heard time. The request further
  // down addresses the answerer by the name "Tablet".
  for (Device* d : {&dialer, &answerer}) {
    auto band = d->peer.shared->band.lock();
    for (const std::string& id : {a_id, b_id}) {
      band->peers[id].id = id;
      band->peers[id].name = id == a_id ? "Laptop" : "Tablet";
      band->peers[id].last_heard = support::Clock::now();
    }
  }
  // New hubs and a new clock for every session; the devices outlive them, so their records link
  // the two sessions.
  const auto session = [&] {
    test::FakeClock clock;
    auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
    SessionHub d(dialer.context(true, 17001));
    SessionHub a(answerer.context(false, 17002));
    return test::run_pair(d, a, *duplex, clock);
  };
  const auto now = support::Clock::now();
  // Stored at the dialer for now; the answerer sees it after the first session.
  const auto asked = support::request_diagnosis(*dialer.peer.shared, "Tablet", "Anna", true, now);
  ASSERT_TRUE(asked.ok()) << asked.error().message;
  // Kept as a constant because the report that arrives must equal it member for member.
  const Value status{{"v", 1}, {"run", a_id}, {"rev", 1}, {"active", true}, {"live_writes", false}};
  ASSERT_TRUE(soundcheck::handle_local_input(*answerer.peer.shared,
                                             Value{{"protocol", 1}, {"status", status}, {"ack", nullptr}}, "Femke", now)
                  .ok());

  auto outcome = session();
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ(message_of(outcome.answerer), "");
  // A copy taken under the lock, which is released before the checks.
  const auto report = dialer.peer.shared->band.lock()->peers[b_id].soundcheck_report;
  ASSERT_TRUE(report);
  EXPECT_EQ(report->member, "Femke");
  EXPECT_EQ(report->status, status);
  const Value pending = (*support::list_pending_requests(*answerer.peer.shared, support::Clock::now()))["requests"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]["member"], "Anna");
  // The asking device's name as the peer table holds it from the greeting.
  EXPECT_EQ(pending[0]["device"], answerer.peer.shared->band.lock()->peers[a_id].name);
  // The comparison above would also hold for two empty names, so this line demands a real one.
  EXPECT_NE(pending[0]["device"], "");

  // The id given to the asker also finds the request at the answerer, so it has to survive the
  // trip unchanged.
  const std::string id = (*asked)["request_id"];
  // Passing no value is how the user declines, as the status read at the end shows.
  ASSERT_TRUE(support::answer_diagnosis_request(*answerer.peer.shared, id, std::nullopt, support::Clock::now()).ok());
  outcome = session();
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ((*support::remote_status(*dialer.peer.shared, "Anna", true, id, support::Clock::now()))["status"],
            "declined");
}

}  // namespace
}  // namespace peer
