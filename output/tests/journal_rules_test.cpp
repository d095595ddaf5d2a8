#include "output/journal/journal_rules.hpp"

#include <gtest/gtest.h>

#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"

namespace output::journal {
namespace {

using testing::job;
using testing::uuid;

std::vector<std::string> ids(const Journal& j) {
  std::vector<std::string> out;
  for (const auto& x : j.jobs) out.push_back(x.id);
  return out;
}

std::string refusal(Journal& j, Job added) {
  auto r = add_job(j, std::move(added));
  return r.ok() ? "" : r.error().message;
}

// Refusals for what was handled or is known already.
TEST(AddJob, Repeats) {
  Journal empty;
  empty.last_selection_event = uuid(50);
  EXPECT_EQ(refusal(empty, job(1, phase::queued, uuid(50))), messages::selection_handled);

  Journal j;
  ASSERT_EQ(refusal(j, job(1, phase::queued, uuid(50))), "");
  EXPECT_EQ(j.last_selection_event, uuid(50));
  EXPECT_EQ(refusal(j, job(1, phase::prepared)), messages::job_exists);
  j.last_selection_event = uuid(51);
  EXPECT_EQ(refusal(j, job(2, phase::queued, uuid(50))), messages::job_exists);
  ASSERT_EQ(refusal(j, job(3, phase::prepared)), "");
  EXPECT_EQ(j.last_selection_event, uuid(51));  // a job by hand leaves the last event alone
  EXPECT_EQ(ids(j), (std::vector<std::string>{uuid(1), uuid(3)}));
}

// At 64 jobs the first closed one goes; with none closed the job is refused.
TEST(AddJob, CountLimit) {
  Journal j;
  for (unsigned i = 0; i < 64; ++i) j.jobs.push_back(job(i, i == 9 ? phase::uncertain : phase::queued));
  ASSERT_EQ(refusal(j, job(100, phase::prepared)), "");
  ASSERT_EQ(j.jobs.size(), 64u);
  EXPECT_EQ(j.jobs[9].id, uuid(10));
  EXPECT_EQ(j.jobs.back().id, uuid(100));
  EXPECT_EQ(refusal(j, job(101, phase::prepared)), messages::too_many_open_jobs);
}

// A job that makes the text pass its byte limit drops the oldest closed jobs
// until it fits; open jobs and the last selection event stay.
TEST(AddJob, ByteLimitDropsOldestClosed) {
  auto big = [](unsigned n, std::string_view p) {
    Job x = job(n, p);
    x.packets.assign(1024, testing::packet(0));
    for (auto& pk : x.packets) pk.bytes.assign(100, 0xF8);  // "248," is four bytes
    return x;
  };
  const auto one_job = job_json(big(0, phase::sent)).size();
  ASSERT_GT(one_job, 400'000u);
  const std::size_t fit = max_journal_bytes / one_job;
  Journal j;
  j.last_selection_event = uuid(99);
  j.jobs.push_back(big(0, phase::queued));
  for (unsigned i = 1; i < fit; ++i) j.jobs.push_back(big(i, phase::sent));
  ASSERT_LE(journal_json(j)->size(), max_journal_bytes);

  ASSERT_EQ(refusal(j, big(10, phase::prepared)), "");
  EXPECT_LE(journal_json(j)->size(), max_journal_bytes);
  EXPECT_EQ(j.jobs.front().id, uuid(0));  // open, kept
  EXPECT_EQ(j.jobs[1].id, uuid(2));       // the oldest closed one went
  EXPECT_EQ(j.jobs.back().id, uuid(10));
  EXPECT_EQ(j.last_selection_event, uuid(99));

  Journal open;
  for (unsigned i = 0; i < fit; ++i) open.jobs.push_back(big(i, phase::queued));
  EXPECT_EQ(refusal(open, big(10, phase::prepared)), messages::too_many_open_jobs);
}

// Ties keep their build order, also past the size where sorts change method.
TEST(SortPackets, StableByTime) {
  std::vector<Packet> packets;
  for (std::uint8_t i = 0; i < 40; ++i) packets.push_back(testing::packet((39 - i) / 8 * 10, i));
  sort_packets(packets);
  for (std::size_t i = 1; i < packets.size(); ++i) {
    ASSERT_LE(packets[i - 1].at_ms, packets[i].at_ms);
    if (packets[i - 1].at_ms == packets[i].at_ms) {
      EXPECT_LT(packets[i - 1].bytes[0], packets[i].bytes[0]);
    }
  }
  EXPECT_EQ(packets.front().at_ms, 0u);
  EXPECT_EQ(packets.front().bytes[0], 32);
}

}  // namespace
}  // namespace output::journal
