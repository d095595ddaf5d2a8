/*
 * Checks what choosing a song does to the journal of send jobs, and how a warning is added to a
 * reply. The journal tests start from the same four jobs, one in each phase, then record a choice
 * and look at the phases, the job count and the last handled event.
 */
#include "output/selection/selection_journal.hpp"

#include <gtest/gtest.h>

#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"

namespace output::selection {
namespace {

using journal::testing::job;
using journal::testing::uuid;

journal::Journal previous_song() {
  journal::Journal j;
  j.jobs = {job(1, journal::phase::running), job(2, journal::phase::queued), job(3, journal::phase::sent),
            job(4, journal::phase::failed)};
  // All three packets were attempted but only two count as sent, so the outcome of one is open.
  // That is why this job is expected to end as "uncertain", while the queued one becomes
  // "cancelled".
  j.jobs[0].packets.assign(3, journal::testing::packet(0));
  j.jobs[0].attempted = 3;
  j.jobs[0].sent = 2;
  return j;
}

// A choice with packets stops what was open and queues its own job.
TEST(RecordSelection, WithPackets) {
  auto j = previous_song();
  ASSERT_TRUE(record_selection(j, job(9, journal::phase::queued, uuid(50)), uuid(50)).ok());
  ASSERT_EQ(j.jobs.size(), 5u);
  EXPECT_EQ(j.jobs[0].phase, "uncertain");
  EXPECT_EQ(j.jobs[0].error, messages::new_song_chosen);
  EXPECT_EQ(j.jobs[1].phase, "cancelled");
  EXPECT_EQ(j.jobs[2].phase, "sent");
  EXPECT_EQ(j.jobs[3].phase, "failed");
  EXPECT_EQ(j.jobs[4].id, uuid(9));
  EXPECT_EQ(j.last_selection_event, uuid(50));
  // A new job under the same event id is still refused, because the event was already recorded.
  EXPECT_EQ(record_selection(j, job(10, journal::phase::queued, uuid(50)), uuid(50)).error().message,
            messages::selection_handled);
}

// A choice without packets is recorded as handled, and adds no job.
TEST(RecordSelection, WithoutPackets) {
  auto j = previous_song();
  auto empty = job(9, journal::phase::queued, uuid(51));
  empty.packets.clear();
  ASSERT_TRUE(record_selection(j, empty, uuid(51)).ok());
  EXPECT_EQ(j.jobs.size(), 4u);
  EXPECT_EQ(j.jobs[1].phase, "cancelled");
  EXPECT_EQ(j.last_selection_event, uuid(51));
}

// Warnings join the library's own with " · ".
TEST(AddWarning, Joins) {
  // Only a non-empty string counts as an existing warning; null, "" and 7 are replaced by "B".
  const struct {
    const char* reply;
    const char* expected;
  } cases[] = {
      {R"({})", "B"},
      {R"({"warning":null})", "B"},
      {R"({"warning":""})", "B"},
      {R"({"warning":7})", "B"},
      {R"({"warning":"A"})", "A \xc2\xb7 B"},
  };
  for (const auto& c : cases) {
    auto reply = core::json::Value::parse(c.reply);
    add_warning(reply, "B");
    EXPECT_EQ(reply["warning"], c.expected) << c.reply;
  }
}

}  // namespace
}  // namespace output::selection
