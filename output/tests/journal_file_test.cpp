#include "output/journal/journal_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/journal/journal_rules.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"
#include "output/tests/temp_folder.hpp"

namespace output::journal {
namespace {

namespace fs = std::filesystem;
using testing::job;

class JournalFile : public output::testing::TempFolder {
 protected:
  std::string file() const { return path("output-journal.json"); }
  static Journal two_jobs() {
    Journal j;
    j.jobs = {job(1, phase::sent), job(2, phase::prepared)};
    return j;
  }
  // A journal whose text is exactly `size` bytes.
  static std::string text_of_size(std::size_t size) {
    Journal j = two_jobs();
    j.jobs[0].title += std::string(size - journal_json(j)->size(), 't');
    return *journal_json(j);
  }
};

// The journal lies beside output.json.
TEST(JournalPath, BesideConfig) {
  EXPECT_EQ(journal_path("/data/output.json"), "/data/output-journal.json");
  EXPECT_EQ(journal_path("/output.json"), "/output-journal.json");
}

// Saved and loaded again; no file is the empty journal.
TEST_F(JournalFile, SaveAndLoad) {
  const auto none = load(file());
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
  ASSERT_TRUE(save(two_jobs(), file()).ok());
  EXPECT_FALSE(fs::exists(path("output-journal.tmp")));
  EXPECT_EQ(slurp(file()), *journal_json(two_jobs()));
  EXPECT_EQ(**load(file()), two_jobs());
}

// The size limit counts exactly, on loading and on saving.
TEST_F(JournalFile, SizeLimit) {
  write(file(), text_of_size(max_journal_bytes));
  EXPECT_TRUE(load(file()).ok());
  write(file(), text_of_size(max_journal_bytes + 1));
  EXPECT_EQ(load(file()).error().message, messages::journal_too_large);

  ASSERT_TRUE(save(two_jobs(), file()).ok());
  Journal big = two_jobs();
  big.jobs[0].title += std::string(max_journal_bytes + 1 - journal_json(big)->size(), 't');
  ASSERT_EQ(journal_json(big)->size(), max_journal_bytes + 1);
  EXPECT_EQ(save(big, file()).error().message, messages::journal_full);
  EXPECT_EQ(slurp(file()), *journal_json(two_jobs()));
}

// A damaged, invalid or unreadable file gives its message and stays byte for byte.
TEST_F(JournalFile, FaultsKeepTheFile) {
  Journal invalid = two_jobs();
  invalid.jobs[0].sent = 1;
  const struct {
    std::string text;
    std::string_view message;
  } cases[] = {
      {"{\"jobs\":[]", messages::journal_damaged},
      {"{\"jobs\":[],\"jobs\":[]}", messages::journal_damaged},
      {*journal_json(invalid), messages::journal_invalid},
  };
  for (const auto& c : cases) {
    write(file(), c.text);
    EXPECT_EQ(load(file()).error().message, c.message) << c.text;
    EXPECT_EQ(slurp(file()), c.text);
  }
}

// Only "not found" is absence: a file that cannot be examined or read is unreadable.
TEST_F(JournalFile, UnexaminableIsUnreadable) {
  fs::create_directory(file());
  EXPECT_EQ(load(file()).error().message, messages::journal_unreadable);
  fs::remove(file());
  fs::create_symlink("output-journal.json", file());
  EXPECT_EQ(load(file()).error().message, messages::journal_unreadable);
  EXPECT_TRUE(fs::is_symlink(file()));
}

// Each failing step of a save leaves the old file whole.
TEST_F(JournalFile, SaveFailures) {
  EXPECT_EQ(save(two_jobs(), "output-journal.json").error().message, messages::folder_missing);
  write(path("plain"), "x");
  EXPECT_EQ(save(two_jobs(), path("plain/output-journal.json")).error().message, messages::folder_unreachable);
  ASSERT_TRUE(save(two_jobs(), path("new/deeper/output-journal.json")).ok());

  ASSERT_TRUE(save(two_jobs(), file()).ok());
  fs::create_directory(path("output-journal.tmp"));
  EXPECT_EQ(save(Journal{}, file()).error().message, messages::journal_not_saved);
  EXPECT_EQ(slurp(file()), *journal_json(two_jobs()));
}

// The live journal changes only once its copy is saved.
TEST_F(JournalFile, ChangeJournal) {
  Journal live = two_jobs();
  auto add = [](Journal& j) { return add_job(j, job(3, phase::prepared)); };
  ASSERT_TRUE(change_journal(live, file(), add).ok());
  EXPECT_EQ(live.jobs.size(), 3u);
  EXPECT_EQ(**load(file()), live);

  EXPECT_EQ(change_journal(live, file(), add).error().message, messages::job_exists);
  EXPECT_EQ(live.jobs.size(), 3u);

  fs::create_directory(path("output-journal.tmp"));
  auto drop = [](Journal& j) {
    j.jobs.clear();
    return core::ok();
  };
  EXPECT_EQ(change_journal(live, file(), drop).error().message, messages::journal_not_saved);
  EXPECT_EQ(live.jobs.size(), 3u);
}

}  // namespace
}  // namespace output::journal
