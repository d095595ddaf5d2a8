/*
 * Exercises the upkeep of the web store: the purge that sends a DELETE for deleted conversations,
 * and the cycle that decides when a purge is due and prunes records. The tests plan the service's
 * replies, run a step with a fake clock, then compare the tombstones left and the requests that
 * arrived. Requests are read back in arrival order, so the order of the next_request calls
 * matters.
 */
#include "mirl/web/maintenance.hpp"

#include <gtest/gtest.h>

#include "mirl/tests/assistant_stand_in.hpp"
#include "mirl/tests/web_fixture.hpp"
#include "mirl/web/service_client.hpp"
#include "mirl/web/store_changes.hpp"

namespace {

using core::json::Value;
using mirl::test::conversation_of;
using mirl::test::key_of;
using mirl::test::reply;

const std::string conversations = "/api/bandapp/v1/assistant/conversations/";

class MirlStoreUpkeep : public ::testing::Test {
 protected:
  mirl::test::AssistantStandIn service;
  mirl::test::FakeClock clock;
  // Built from service and clock, so it must stay declared after both: members are initialised in
  // declaration order.
  std::shared_ptr<mirl::web::WebAssistantState> state = mirl::test::make_state(
      service.folder().file("mirl-web.json"), clock,
      mirl::web::Store{
          {}, {{key_of(1), conversation_of(1)}, {key_of(2), conversation_of(2)}, {key_of(3), conversation_of(3)}}});

  std::vector<mirl::web::Deleted> tombstones() { return state->shared.lock()->store.deleted; }

  // Marks the end of what a step sent: the next request reported is this one.
  void expect_nothing_more_sent() {
    (void)mirl::web::post_json(mirl::test::origin, "t", "GET", "/usage", std::nullopt, std::nullopt);
    // A request that a step sent unexpectedly would still be waiting and come out here before
    // /usage.
    EXPECT_EQ(service.next_request()["path"], "/api/bandapp/v1/assistant/usage");
  }
};

TEST_F(MirlStoreUpkeep, APurgePassStopsAtTheFirstRealFailure) {
  // A 404 counts as deleted, so tombstone 1 goes; the 500 keeps tombstone 2 and ends the pass
  // before 3 is tried.
  service.plan({{"DELETE " + conversations + conversation_of(1), {reply(404, "{}")}},
                {"DELETE " + conversations + conversation_of(2), {reply(500, "{}")}}});
  mirl::web::purge_deleted_conversations(*state, mirl::test::origin, "tok");
  EXPECT_EQ(tombstones(),
            (std::vector<mirl::web::Deleted>{{key_of(2), conversation_of(2)}, {key_of(3), conversation_of(3)}}));
  const auto first = service.next_request();
  EXPECT_EQ(first["path"], conversations + conversation_of(1));
  EXPECT_EQ(first["headers"]["x-mirl-web-client"], key_of(1));
  EXPECT_EQ(service.next_request()["path"], conversations + conversation_of(2));
  expect_nothing_more_sent();
}

TEST_F(MirlStoreUpkeep, PurgesComeAtMostOnceAMinuteAndOnlyWithRoom) {
  service.plan({{"DELETE " + conversations + conversation_of(1), {reply(200, "{}")}},
                {"DELETE " + conversations + conversation_of(2), {reply(500, "{}")}}});
  auto due = mirl::web::maintenance_cycle(*state, clock.monotonic);
  EXPECT_EQ(due, clock.monotonic + std::chrono::seconds(60));
  EXPECT_EQ(tombstones().size(), 2u);
  service.next_request();
  service.next_request();
  // The flag must be cleared after a failed pass too, or it would block later purges.
  EXPECT_FALSE(state->shared.lock()->purging);

  // 59 seconds is one short of due, so due comes back unchanged; one second more reaches it.
  clock.monotonic += std::chrono::seconds(59);
  EXPECT_EQ(mirl::web::maintenance_cycle(*state, due), due);
  clock.monotonic += std::chrono::seconds(1);
  ASSERT_TRUE(mirl::web::add_record(*state, key_of(9), conversation_of(9), "i", clock.unix_seconds));
  state->shared.lock()->running = 3;
  EXPECT_EQ(mirl::web::maintenance_cycle(*state, due), due);  // no room: no purge, but pruned
  EXPECT_FALSE(state->shared.lock()->store.records.contains(key_of(9)));
  // Lowering running to 2 leaves the purging flag as the reason under test for holding back.
  state->shared.lock()->running = 2;
  state->shared.lock()->purging = true;
  EXPECT_EQ(mirl::web::maintenance_cycle(*state, due), due);
  expect_nothing_more_sent();
}

TEST_F(MirlStoreUpkeep, NoServiceAccessWaitsAMinute) {
  const auto offline = mirl::test::make_state(
      service.folder().file("other.json"), clock, mirl::web::Store{{}, {{key_of(1), conversation_of(1)}}},
      [] { return core::Result<mirl::web::ServiceAccess>(core::fail("offline")); });
  EXPECT_EQ(mirl::web::maintenance_cycle(*offline, clock.monotonic), clock.monotonic + std::chrono::seconds(60));
  // While paused, a due time already reached is handed back as it is, not moved a minute on.
  offline->paused = true;
  EXPECT_EQ(mirl::web::maintenance_cycle(*offline, clock.monotonic), clock.monotonic);
  expect_nothing_more_sent();
}

}  // namespace
