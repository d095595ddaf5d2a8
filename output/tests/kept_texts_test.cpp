#include "output/journal/kept_texts.hpp"

#include <gtest/gtest.h>

#include <random>

#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/journal/journal_rules.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"
#include "output/tests/temp_folder.hpp"

namespace output::journal {
namespace {

using testing::job;
using testing::packet;

class KeptTexts : public output::testing::TempFolder {
 protected:
  std::string file() const { return path("output-journal.json"); }
  // The file holds exactly what a fresh text of `journal` gives.
  void expect_fresh_bytes(const Journal& journal, int step) {
    ASSERT_EQ(slurp(file()), *journal_json(journal)) << "after step " << step;
  }
};

// A job of `packets` packets at 5 ms steps, prepared or queued.
Job job_of(unsigned n, unsigned packets, std::mt19937& random) {
  Job j = job(n, random() % 2 ? phase::queued : phase::prepared);
  j.title = random() % 3 ? "Nummer \"" + std::to_string(n) + "\"\n" : "Zonnestraal é ♪";
  j.packets.clear();
  for (unsigned p = 0; p < packets; ++p) j.packets.push_back(packet(p * 5, static_cast<std::uint8_t>(0x90 + p % 16)));
  if (random() % 4 == 0)
    j.packets.back().android = Target{"GP-50 BLE", "00:11:22:33:44:55", std::nullopt, std::nullopt, 2};
  return j;
}

// Seeded runs of the changes output makes between saves, each step saved
// through the kept texts: the file is byte for byte the fresh text. Jobs
// advance packet by packet, fail, settle, drop out when the journal is full,
// and are changed in place behind the record's back.
TEST_F(KeptTexts, SaveWritesTheFreshBytes) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    Journal live;
    unsigned next_id = 1;
    while (live.jobs.size() < max_journal_jobs - 4) live.jobs.push_back(job_of(next_id++, 1 + random() % 6, random));
    for (int step = 0; step < 100; ++step) {
      const auto pick = [&] { return live.jobs.empty() ? std::string() : live.jobs[random() % live.jobs.size()].id; };
      const auto id = pick();
      const auto position = random() % 4;
      // Refusals (a job gone, a full journal) change nothing and are saved all the same.
      auto change = [&](Journal& j) -> core::Result<void> {
        switch (random() % 9) {
          case 0:
          case 1: {
            Job added = job_of(next_id++, 1 + random() % 6, random);
            if (random() % 3 == 0) added.automatic_event = testing::uuid(100000 + next_id);
            (void)add_job(j, std::move(added));
            break;
          }
          case 2: (void)mark_running(j, id, position); break;
          case 3: (void)mark_packet_sent(j, id, position); break;
          case 4: (void)mark_sent(j, id); break;
          case 5: record_failure(j, id, messages::sending_stopped); break;
          case 6: settle_open_jobs(j, messages::output_stopped); break;
          case 7: cancel_prepared_jobs(j); break;
          default: j.last_selection_event = testing::uuid(200000 + step);
        }
        return core::ok();
      };
      ASSERT_TRUE(change_journal(live, file(), change).ok());
      expect_fresh_bytes(live, step);
      if (step % 7 == 0 && !live.jobs.empty()) {
        live.jobs[random() % live.jobs.size()].packets.front().bytes.push_back(0x7F);  // in place, unannounced
        ASSERT_TRUE(save(live, file()).ok());
        expect_fresh_bytes(live, step);
      }
    }
  }
}

// Copies that went apart share the record and still each save their own
// bytes; a job that cannot be written fails the save without touching the
// file, and the next save writes what it should.
TEST_F(KeptTexts, CopiesAndFailures) {
  Journal first;
  first.jobs = {job(1, phase::sent), job(2, phase::queued)};
  Journal second = first;
  ASSERT_TRUE(mark_running(second, testing::uuid(2), 0).ok());
  for (const Journal* j : {&first, &second, &first, &second}) {
    ASSERT_TRUE(save(*j, file()).ok());
    EXPECT_EQ(slurp(file()), *journal_json(*j));
  }

  Journal broken = second;
  broken.jobs[1].error = "\xff";
  EXPECT_EQ(save(broken, file()).error().message, messages::journal_unwritable);
  broken.jobs[1].error.clear();
  broken.last_selection_event = "\xfe";
  EXPECT_EQ(save(broken, file()).error().message, messages::journal_unwritable);
  EXPECT_EQ(slurp(file()), *journal_json(second));
  ASSERT_TRUE(save(first, file()).ok());
  EXPECT_EQ(slurp(file()), *journal_json(first));
}

}  // namespace
}  // namespace output::journal
