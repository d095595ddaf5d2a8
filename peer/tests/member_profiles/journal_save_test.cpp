/*
 * Tests that saving a journal replaces the file completely or leaves the old one as it was. A save
 * writes and flushes a temporary file and then renames it over the journal; FailingSteps makes one
 * named step fail, so the tests can look at the folder afterwards. Saves draw their temporary
 * names from a running number, which one test predicts in order to occupy the name beforehand. The
 * last test covers install_and_save, which must keep the entries in memory in step with the file.
 */
#include "peer/member_profiles/journal_save.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "peer/tests/failing_steps.hpp"

#include "peer/member_profiles/journal_load.hpp"
#include "peer/member_profiles/local_store.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

namespace fs = std::filesystem;
using test::entry;

// Removes the folder but does not create it; save_journal is expected to do that, including
// missing parents.
fs::path fresh_folder(const std::string& name) {
  const fs::path folder = fs::path(::testing::TempDir()) / name;
  fs::remove_all(folder);
  return folder;
}

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected text.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Looks for strangers only: an empty folder passes too, so callers check the journal's content
// separately.
bool only_journal_in(const fs::path& folder) {
  for (const auto& item : fs::directory_iterator(folder))
    if (item.path().filename() != "peer-member-profiles.json") return false;
  return true;
}

using peer::test::FailingSteps;

// The temporary name the next save of this process takes.
std::string next_temporary_path(const std::string& journal_path) {
  // Asking for a name uses up a number. If this call returns one ending in -7.tmp, the next save
  // takes -8.tmp; stoull stops at the dot, so the suffix does no harm. No other temporary name may
  // be requested between this call and that save, or the prediction is off.
  const auto now = journal_temporary_path(journal_path);
  const auto dash = now.rfind('-');
  return now.substr(0, dash + 1) + std::to_string(std::stoull(now.substr(dash + 1)) + 1) + ".tmp";
}

TEST(MemberProfileJournalSave, SavesInKeyOrderAndLoadsBack) {
  const auto folder = fresh_folder("journal-save") / "missing" / "data";
  ProfileJournal journal{(folder / "peer-member-profiles.json").string(), {}};
  ASSERT_TRUE(save_journal(journal));
  EXPECT_EQ(read(journal.path), R"({"version":1,"entries":[]})");
  for (const auto& e : {entry("b", "x"), entry("a", "y")}) journal.entries.emplace(key_of(e), e);
  ASSERT_TRUE(save_journal(journal));
  EXPECT_EQ(read(journal.path), write_journal(journal.entries));
  EXPECT_TRUE(only_journal_in(folder));
  const auto loaded = load_journal(folder.string());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(write_journal(loaded->entries), write_journal(journal.entries));

  // The temporary file sits in the journal's own folder, so the rename stays within one file
  // system and can replace the journal in one step.
  EXPECT_TRUE(std::regex_match(journal_temporary_path("/d/peer-member-profiles.json"),
                               std::regex(R"(/d/\.peer-member-profiles-[0-9]+-[0-9]+\.tmp)")));
  EXPECT_NE(journal_temporary_path("/d/j.json"), journal_temporary_path("/d/j.json"));
}

TEST(MemberProfileJournalSave, Failures) {
  struct Case {
    const char* name;
    std::string step;
    std::string message;
  };
  const Case cases[] = {
      {"write", "write", "Profieljournal kon niet worden opgeslagen"},
      {"flush", "flush", "Profieljournal kon niet worden opgeslagen"},
      {"move", "rename", "Profieljournal kon niet worden vervangen"},
  };
  for (const auto& c : cases) {
    const auto folder = fresh_folder("journal-save-fail");
    ProfileJournal journal{(folder / "peer-member-profiles.json").string(), {}};
    // This first save puts a known file on disk. The failing save below then has something to
    // damage, and the old text must still be there afterwards.
    ASSERT_TRUE(save_journal(journal));
    journal.entries.emplace(key_of(entry()), entry());
    const auto saved = save_journal(journal, FailingSteps(c.step));
    ASSERT_FALSE(saved) << c.name;
    EXPECT_EQ(saved.error().message, c.message) << c.name;
    EXPECT_EQ(read(journal.path), R"({"version":1,"entries":[]})") << c.name;
    EXPECT_TRUE(only_journal_in(folder)) << c.name << ": the temporary file stayed";
  }

  // The temporary name is taken (by a file, or by a link to the journal):
  // the save neither reuses nor removes it.
  for (const bool link : {false, true}) {
    const auto folder = fresh_folder("journal-save-taken");
    ProfileJournal journal{(folder / "peer-member-profiles.json").string(), {}};
    ASSERT_TRUE(save_journal(journal));
    const fs::path taken = next_temporary_path(journal.path);
    // Were the save to open this name and follow the link, it would write straight into the
    // journal. The unchanged journal text below shows that it does not.
    if (link) fs::create_symlink(journal.path, taken);
    else std::ofstream(taken) << "another save's file";
    journal.entries.emplace(key_of(entry()), entry());
    const auto saved = save_journal(journal);
    ASSERT_FALSE(saved) << link;
    EXPECT_EQ(saved.error().message, "Profieljournal kon niet tijdelijk worden opgeslagen") << link;
    EXPECT_EQ(read(journal.path), R"({"version":1,"entries":[]})") << link;
    EXPECT_TRUE(fs::is_symlink(taken) || read(taken) == "another save's file") << link;
  }

  const auto blocked = fresh_folder("journal-save-blocked");
  fs::create_directories(blocked.parent_path());
  // A plain file now holds the folder's name, so the folder can be neither created nor used.
  std::ofstream(blocked) << "a file where the folder should be";
  const auto refused = save_journal({(blocked / "peer-member-profiles.json").string(), {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Profieljournal niet schrijfbaar");
  const auto no_folder = save_journal({"peer-member-profiles.json", {}});
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().message, "Profielopslagmap ontbreekt");

  // Exactly the limit is written, one byte more is not.
  const auto sized = fresh_folder("journal-save-sized");
  ProfileJournal big{(sized / "peer-member-profiles.json").string(), {}};
  // The size of everything except the member name: the empty journal plus one entry with an empty
  // member. A single entry needs no comma, so a name of max_journal_bytes - base letters lands
  // exactly on the limit.
  const auto base = write_journal({}).size() + entry_json(entry("n", "")).size();
  big.entries.emplace(key_of(entry("n", "")), entry("n", std::string(max_journal_bytes - base, 'm')));
  ASSERT_TRUE(save_journal(big));
  // Changes the entry in place and leaves its map key alone. That is enough here, because the
  // written text is made from the entries and not from the keys.
  big.entries.begin()->second.member.push_back('m');
  const auto over = save_journal(big);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Profieljournallimiet bereikt");
  EXPECT_EQ(read(big.path).size(), max_journal_bytes);
}

// A failed save after a change puts the journal back as it was.
TEST(MemberProfileJournalSave, InstallAndSaveRestoresOnFailure) {
  const auto folder = fresh_folder("journal-install");
  ProfileJournal journal{(folder / "peer-member-profiles.json").string(), {}};
  journal.entries.emplace(key_of(entry("a", "a")), entry("a", "a"));
  Entries working = journal.entries;
  working.emplace(key_of(entry("b", "b")), entry("b", "b"));
  // The rename is the last step, so the new entries have already been installed and written out
  // when it fails. The journal must drop back to one entry, while working stays usable for the
  // second attempt.
  const auto failed = install_and_save(journal, working, FailingSteps("rename"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(journal.entries.size(), 1u);
  ASSERT_TRUE(install_and_save(journal, working));
  EXPECT_EQ(journal.entries.size(), 2u);
  EXPECT_EQ(read(journal.path), write_journal(working));
}

}  // namespace
}  // namespace peer::member_profiles
