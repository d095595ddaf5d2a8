/*
 * Checks when an offered choice replaces the stored one, and what the disk and the store in memory
 * hold after a save that succeeds or fails. A store pairs a file path with the choice last kept;
 * save_choice_file compares the offer with that choice, writes through a set of file steps, and
 * updates the choice only once the save has succeeded. Tests pass in steps that log each call and
 * can fail one of them, so both the order and the recovery can be seen. New revisions are checked
 * last, together with their ceiling.
 */
#include "network/sample_choice/store.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace network::sample_choice {
namespace {

namespace fs = std::filesystem;

// 2^53 - 1, the largest revision that still loads from a file.
constexpr std::uint64_t max_revision = 9'007'199'254'740'991;

// Milliseconds come before the revision and both are plain integers, so a swapped call still
// compiles. The version is left at its default, which the written text below shows as 1.
Choice choice(std::uint64_t milliseconds, std::uint64_t revision, std::string scope = "band-a") {
  Choice c;
  c.scope = std::move(scope);
  c.leader = {1, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", milliseconds, 0, "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"};
  c.revision = revision;
  c.route = "usb";
  c.name = "Toetsen";
  return c;
}

// A missing file reads as an empty string, so it fails a comparison with a choice's text instead
// of throwing.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only removes the folder; creating it is left to the save under test.
fs::path fresh_folder(const std::string& name) {
  const fs::path folder = fs::path(::testing::TempDir()) / name;
  fs::remove_all(folder);
  return folder;
}

// Records the order of the file steps and can refuse the first call that
// begins with `refuse`.
class RecordingSteps final : public core::files::FileSteps {
 public:
  explicit RecordingSteps(std::string refuse = "") : refuse_(std::move(refuse)) {}
  int create(const char* path) const override {
    return note("create " + fs::path(path).filename().string()) ? FileSteps::create(path) : -1;
  }
  long write(int fd, std::span<const std::string_view> pieces) const override {
    return note("write") ? FileSteps::write(fd, pieces) : -1;
  }
  int flush(int fd) const override { return note("flush") ? FileSteps::flush(fd) : -1; }
  int rename(const char* from, const char* to) const override {
    return note("rename " + fs::path(from).filename().string() + " > " + fs::path(to).filename().string())
               ? FileSteps::rename(from, to)
               : -1;
  }
  int flush_folder(int fd) const override { return note("flush folder") ? FileSteps::flush_folder(fd) : -1; }
  // Mutable because the overridden steps are const, yet each call has to be logged.
  mutable std::vector<std::string> calls;

 private:
  bool note(const std::string& call) const {
    calls.push_back(call);
    // Matches by prefix and refuses once: "rename peer-sample-source.tmp" lets the move aside pass
    // and stops the move into place, and later calls go through again. The refused call is logged
    // too.
    if (refuse_.empty() || call.rfind(refuse_, 0) != 0 || refused_) return true;
    refused_ = true;
    // A refused step looks like a failed system call: -1 with errno set.
    errno = EIO;
    return false;
  }
  std::string refuse_;
  mutable bool refused_ = false;
};

TEST(SampleChoiceStore, NewerChoiceDecides) {
  struct Case {
    const char* name;
    Choice stored, offered;
    Stored result;
  };
  Choice counter_up = choice(10, 1);
  counter_up.leader.counter = 1;
  Choice other_route = choice(10, 5);
  other_route.route = "midi";
  Choice greater_choice = choice(10, 1), greater_leader = choice(10, 9);
  greater_choice.leader.choice = "ffffffff-0000-4000-8000-000000000000";
  greater_choice.leader.leader = "00000000-0000-4000-8000-000000000000";
  greater_leader.leader.leader = "ffffffff-0000-4000-8000-000000000000";
  // The stamp decides before the revision: 11 ms with revision 1 beats 10 ms with revision 5.
  // Within a stamp the order is milliseconds, counter, choice text, leader text; the revision
  // counts only when stamps are equal, and then must be larger. Another scope replaces the stored
  // choice even with an older stamp.
  const Case cases[] = {
      {"equal revision, other route", choice(10, 5), other_route, Stored::unchanged},
      {"larger revision", choice(10, 5), choice(10, 6), Stored::stored},
      {"newer stamp, smaller revision", choice(10, 5), choice(11, 1), Stored::stored},
      {"older stamp, larger revision", choice(10, 5), choice(9, 50), Stored::unchanged},
      {"higher counter", choice(10, 5), counter_up, Stored::stored},
      {"greater choice text beats greater leader text", greater_leader, greater_choice, Stored::stored},
      {"other scope, older stamp", choice(10, 5), choice(1, 1, "band-b"), Stored::stored},
  };
  const auto folder = fresh_folder("sample-choice-newer");
  for (const auto& c : cases) {
    // The cases share one folder, but the comparison uses the choice in memory: "higher counter"
    // is stored at 10 ms although the file already holds the 11 ms choice of an earlier case.
    SampleChoiceStore store{(folder / "peer-sample-source.json").string(), c.stored};
    const auto result = save_choice_file(store, c.offered);
    ASSERT_TRUE(result) << c.name << ": " << result.error().message;
    EXPECT_EQ(*result, c.result) << c.name;
    EXPECT_EQ(*store.choice, c.result == Stored::stored ? c.offered : c.stored) << c.name;
  }
}

// The first save makes no previous copy, the second moves the first file
// aside; the temporary file is flushed before the renames, the folder after.
TEST(SampleChoiceStore, FileAndPreviousCopy) {
  // Neither the folder nor its parent exists yet, so the first save has to create both.
  const auto folder = fresh_folder("sample-choice-files") / "data";
  const auto file = folder / "peer-sample-source.json";
  SampleChoiceStore store{file.string(), std::nullopt};
  RecordingSteps steps;
  ASSERT_EQ(save_choice_file(store, choice(10, 1), steps).value(), Stored::stored);
  EXPECT_EQ(read(file), choice_text(choice(10, 1)));
  EXPECT_FALSE(fs::exists(folder / "peer-sample-source.previous"));
  EXPECT_FALSE(fs::exists(folder / "peer-sample-source.tmp"));

  steps.calls.clear();
  ASSERT_EQ(save_choice_file(store, choice(10, 2), steps).value(), Stored::stored);
  // The list must match exactly, so the text has to go out in a single write. Flushing before the
  // renames keeps a half-written file from taking the real name.
  EXPECT_EQ(steps.calls, (std::vector<std::string>{
                             "create peer-sample-source.tmp",
                             "write",
                             "flush",
                             "rename peer-sample-source.json > peer-sample-source.previous",
                             "rename peer-sample-source.tmp > peer-sample-source.json",
                             "flush folder",
                         }));
  EXPECT_EQ(read(folder / "peer-sample-source.previous"), choice_text(choice(10, 1)));
  const auto loaded = load_choice_file(file.string());
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(*loaded, choice(10, 2));
  // Pins the written form itself: member order, no spaces, numbers unquoted.
  EXPECT_EQ(choice_text(choice(1, 3, "local:x")),
            R"({"version":1,"scope":"local:x","leader":{"version":1,"leader":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff",)"
            R"("milliseconds":1,"counter":0,"choice":"1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"},"revision":3,)"
            R"("route":"usb","name":"Toetsen"})");
}

// Every failing step keeps the store's choice and leaves the stored file
// holding the old choice (or its previous copy, once moved aside); what a
// failed save leaves behind does not stop the next one.
TEST(SampleChoiceStore, FailedSaves) {
  struct Case {
    const char* name;
    std::string refuse;
    std::string message;
  };
  const Case cases[] = {
      {"creating the temporary file", "create", "Samplekeuze niet opgeslagen"},
      {"writing the temporary file", "write", "Samplekeuze niet opgeslagen"},
      {"flush of the temporary file", "flush", "Samplekeuze niet opgeslagen"},
      {"moving the file aside", "rename peer-sample-source.json", "Samplekeuze niet opgeslagen"},
      {"renaming into place", "rename peer-sample-source.tmp", "Samplekeuze niet opgeslagen; vorige keuze behouden"},
      {"flush of the folder", "flush folder", "Samplekeuze niet opgeslagen; vorige keuze behouden"},
  };
  for (const auto& c : cases) {
    const auto folder = fresh_folder("sample-choice-fail");
    const auto file = folder / "peer-sample-source.json";
    SampleChoiceStore store{file.string(), std::nullopt};
    // Without a file from this first save nothing would be moved aside, and the case that refuses
    // that step would never meet it.
    ASSERT_TRUE(save_choice_file(store, choice(10, 1)));
    const RecordingSteps steps(c.refuse);
    const auto result = save_choice_file(store, choice(10, 2), steps);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_EQ(store.choice, choice(10, 1)) << c.name;
    // Holds for the late failures too: when the folder flush fails, the new file has already taken
    // the name, so the old one must be back in place by now.
    EXPECT_EQ(read(file), choice_text(choice(10, 1))) << c.name;

    ASSERT_EQ(save_choice_file(store, choice(10, 2)).value(), Stored::stored) << c.name;
    EXPECT_EQ(read(file), choice_text(choice(10, 2))) << c.name;
    EXPECT_EQ(read(folder / "peer-sample-source.previous"), choice_text(choice(10, 1))) << c.name;
    EXPECT_FALSE(fs::exists(folder / "peer-sample-source.tmp")) << c.name;
  }

  const auto blocked = fresh_folder("sample-choice-blocked");
  fs::create_directories(blocked.parent_path());
  std::ofstream(blocked) << "a file where the folder should be";
  SampleChoiceStore store{(blocked / "peer-sample-source.json").string(), std::nullopt};
  const auto result = save_choice_file(store, choice(10, 1));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Samplekeuze niet opgeslagen");
  EXPECT_FALSE(store.choice);

  // The store's folder is still blocked, yet the message is about the choice, so an invalid choice
  // is reported ahead of any file trouble.
  Choice bad = choice(10, 1);
  bad.name = "a\tb";
  const auto refused = save_choice_file(store, bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Ongeldige samplekeuze van de leider");
}

// A new revision follows the clock, stays above the stored one when the
// clock stands behind it, and stops at 2^53 - 1.
TEST(SampleChoiceStore, NextRevision) {
  struct Case {
    std::uint64_t now;
    std::optional<std::uint64_t> stored;
    std::uint64_t revision;
  };
  // The result is the larger of the clock and the stored revision plus one, kept within 1 and 2^53
  // - 1: clock 1,700 over stored 2,000 gives 2,001, and clock 0 with nothing stored gives 1, since
  // revision 0 would not load.
  const Case cases[] = {
      {1'700, std::nullopt, 1'700},
      {0, std::nullopt, 1},
      {1'700, 5, 1'700},
      {1'700, 2'000, 2'001},
      {0, max_revision - 1, max_revision},
      {1, max_revision, max_revision},
      {UINT64_MAX, std::nullopt, max_revision},
  };
  for (const auto& c : cases) {
    std::optional<Choice> stored;
    if (c.stored) stored = choice(10, *c.stored);
    EXPECT_EQ(next_revision(c.now, stored), c.revision) << c.now;
  }
  // At the ceiling a newer stamp still replaces the stored choice.
  SampleChoiceStore store{(fresh_folder("sample-choice-ceiling") / "peer-sample-source.json").string(),
                          choice(10, max_revision)};
  // The next revision is 2^53 - 1 again, so with the same stamp the offer equals the stored choice
  // and nothing is saved; only the stamp of 11 ms makes the second offer newer.
  EXPECT_EQ(save_choice_file(store, choice(10, next_revision(5, store.choice))).value(), Stored::unchanged);
  EXPECT_EQ(save_choice_file(store, choice(11, next_revision(5, store.choice))).value(), Stored::stored);
}

}  // namespace
}  // namespace network::sample_choice
