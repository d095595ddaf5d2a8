#include "output/state/start_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/journal/journal_file.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_file.hpp"
#include "output/tests/journal_fixture.hpp"
#include "output/tests/temp_folder.hpp"

namespace output {
namespace {

namespace fs = std::filesystem;
using journal::testing::job;

class StartFilesTest : public testing::TempFolder {
 protected:
  std::string config() const { return path("output.json"); }
  std::string journal_file() const { return path("output-journal.json"); }
  static RouteList routes() { return {{"osc:m", "Mixer", "osc", core::text::Ipv4{10, 0, 0, 2}, 9000, {}, false, {}}}; }
};

// Neither file: a normal start that creates nothing.
TEST_F(StartFilesTest, NoFiles) {
  const auto start = load_start_files(config());
  EXPECT_EQ(start.error, "");
  EXPECT_TRUE(start.routes.empty());
  EXPECT_EQ(start.journal, journal::Journal{});
  EXPECT_FALSE(fs::exists(config()));
  EXPECT_FALSE(fs::exists(journal_file()));
}

// The journal is recovered and written back, also when nothing changed.
TEST_F(StartFilesTest, RecoversAndSaves) {
  ASSERT_TRUE(save_routes(config(), routes()).ok());
  journal::Journal stored;
  stored.jobs = {job(1, journal::phase::queued), job(2, journal::phase::sent)};
  ASSERT_TRUE(journal::save(stored, journal_file()).ok());
  const auto start = load_start_files(config());
  EXPECT_EQ(start.error, "");
  EXPECT_EQ(start.routes, routes());
  ASSERT_EQ(start.journal.jobs.size(), 2u);
  EXPECT_EQ(start.journal.jobs[0].phase, "uncertain");
  EXPECT_EQ(**journal::load(journal_file()), start.journal);

  write(journal_file(), "{\"jobs\":[]} ");  // valid, empty, not in the writer's form
  EXPECT_EQ(load_start_files(config()).error, "");
  EXPECT_EQ(slurp(journal_file()), "{\"jobs\":[]}");
}

// Faults: the journal's text wins over the routes'; damaged files stay.
TEST_F(StartFilesTest, Faults) {
  write(config(), "{}");
  const auto only_routes = load_start_files(config());
  EXPECT_EQ(only_routes.error, messages::config_damaged);
  EXPECT_FALSE(fs::exists(journal_file()));

  write(journal_file(), "[");
  const auto both = load_start_files(config());
  EXPECT_EQ(both.error, messages::journal_damaged);
  EXPECT_EQ(slurp(config()), "{}");
  EXPECT_EQ(slurp(journal_file()), "[");

  ASSERT_TRUE(save_routes(config(), routes()).ok());
  const auto journal_only = load_start_files(config());
  EXPECT_EQ(journal_only.error, messages::journal_damaged);
  EXPECT_EQ(journal_only.routes, routes());
}

// A journal that recovery's texts push past the limit cannot be saved: the
// journal in use is empty, and the file keeps its old bytes.
TEST_F(StartFilesTest, RecoveryTooLargeToSave) {
  journal::Journal stored;
  stored.jobs = {job(1, journal::phase::prepared)};
  const auto grow = std::string(messages::expired_after_restart).size();
  stored.jobs[0].title += std::string(max_journal_bytes - journal::journal_json(stored)->size() - grow + 1, 't');
  ASSERT_LE(journal::journal_json(stored)->size(), max_journal_bytes);
  const auto text = *journal::journal_json(stored);
  write(journal_file(), text);
  const auto start = load_start_files(config());
  EXPECT_EQ(start.error, messages::journal_full);
  EXPECT_TRUE(start.journal == journal::Journal{});
  EXPECT_TRUE(slurp(journal_file()) == text) << "the file was changed";
}

}  // namespace
}  // namespace output
