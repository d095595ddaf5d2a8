/*
 * Checks that load_or_create_identity makes one id and key per data folder and returns the same
 * pair afterwards, even when a step fails or several creators race. The tests work on real files
 * in scratch folders and judge the result, the bytes left on disk and the names left in the
 * folder. Failures and lost races are staged by passing a subclass of IdentitySteps, whose methods
 * stand for the system calls of the creation. The last test uses forked processes, since a race
 * between separate programs is what the final link has to settle.
 */
#include "browser-bridge/onboarding/identity_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/text/base64.hpp"
#include "core/text/uuid.hpp"

namespace browser_bridge::onboarding {
namespace {

using testing::ScratchFolder;

// Folds success and failure into one string, so that a table can hold "ok" and error messages in
// the same column.
std::string verdict(const core::Result<Identity>& identity) { return identity ? "ok" : identity.error().message; }

// The iterator gives no fixed order, so callers compare with an empty list or a single name.
// Leftover temporary files are listed too, which is how the tests notice them.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(IdentityFile, MadeOnceWithItsFolder) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("app/data");
  const auto made = load_or_create_identity(folder);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_TRUE(core::text::is_uuid_text(made->id));
  EXPECT_EQ(made->id.size(), 36u);
  // In the text form of a UUID, index 14 is the version digit: 8 digits, a dash, 4 digits and a
  // dash come before it.
  EXPECT_EQ(made->id[14], '4');
  ASSERT_EQ(made->key.size(), 184u);
  // 184 characters are 46 groups of 4, and 46 times 3 bytes is 138, so the text carries no
  // padding.
  EXPECT_EQ(core::text::base64_decode(made->key)->size(), 138u);

  const std::string path = folder + "/onboarding-key.json";
  // Compares the whole text, which fixes the member order and the absence of spaces as well as the
  // values.
  EXPECT_EQ(ScratchFolder::read(path), R"({"id":")" + made->id + R"(","key":")" + made->key + R"("})");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permissions: only the owner may
  // read or write the key.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"onboarding-key.json"});

  const auto again = load_or_create_identity(folder);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, made->id);
  EXPECT_EQ(again->key, made->key);
}

TEST(IdentityFile, StoredForms) {
  const std::string key = "a2V5";
  // The fixed text takes 27 bytes before the padding and 2 after it, hence 4096 - 29.
  const std::string at_limit = R"({"id":"x","key":"k","pad":")" + std::string(4096 - 29, 'p') + "\"}";
  ASSERT_EQ(at_limit.size(), 4096u);
  // Unknown members, other orders and surrounding white space are accepted, and the key's text is
  // not checked for base64. A doubled member, a second value after the object or a wrong type is
  // refused. The case just past the limit swaps the last 2 bytes for 4, giving 4098. An empty file
  // counts as damaged, not as absent, so no new identity is made over it.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":"x","key":"k"})", "ok"},
      {" \n{\"key\":\"k\",\"id\":\"x\",\"note\":[1]}\n ", "ok"},
      {R"({"id":"x","key":"not base64!"})", "ok"},
      {at_limit, "ok"},
      {at_limit.substr(0, at_limit.size() - 2) + "pp\"}", std::string(messages::key_invalid)},
      {R"({"id":7,"key":"k"})", std::string(messages::key_invalid)},
      {R"({"id":"x"})", std::string(messages::key_invalid)},
      {R"({"id":"x","id":"y","key":"k"})", std::string(messages::key_invalid)},
      {R"({"id":"x","key":"k"} {})", std::string(messages::key_invalid)},
      {R"(["x","k"])", std::string(messages::key_invalid)},
      {"", std::string(messages::key_invalid)},
  };
  for (const auto& [text, expected] : cases) {
    const ScratchFolder scratch;
    ScratchFolder::write(scratch.path("onboarding-key.json"), text);
    EXPECT_EQ(verdict(load_or_create_identity(scratch.path(""))), expected) << text;
    // A damaged file is never replaced.
    EXPECT_EQ(ScratchFolder::read(scratch.path("onboarding-key.json")), text);
  }
}

TEST(IdentityFile, UnreadableFileAndFolder) {
  const ScratchFolder scratch;
  // A folder under the key's name exists but cannot be read as a file, which must give a different
  // message from damaged text.
  std::filesystem::create_directory(scratch.path("onboarding-key.json"));
  EXPECT_EQ(verdict(load_or_create_identity(scratch.path(""))), messages::key_unreadable);
  // No folder can be made in /proc, not even by root.
  EXPECT_EQ(verdict(load_or_create_identity("/proc/self/divadi-none/data")), messages::app_storage_unavailable);
}

// Fails the call of one step, counted from the first call of any step.
class FailingSteps : public IdentitySteps {
 public:
  // The step is matched by name alone and nothing is counted, so each call of the named step fails
  // while the other steps do their real work.
  explicit FailingSteps(std::string step) : step_(std::move(step)) {}
  int create(const char* path) const override { return fails("create") ? -1 : IdentitySteps::create(path); }
  long write(int fd, std::span<const std::string_view> pieces) const override {
    return fails("write") ? -1 : IdentitySteps::write(fd, pieces);
  }
  int flush(int fd) const override { return fails("flush") ? -1 : IdentitySteps::flush(fd); }
  int close(int fd) const override {
    // Closes for real before reporting the failure, so the descriptor does not stay open in the
    // test process.
    const int rc = IdentitySteps::close(fd);
    return fails("close") ? -1 : rc;
  }
  int link(const char* from, const char* to) const override {
    return fails("link") ? -1 : IdentitySteps::link(from, to);
  }
  int open_folder(const char* path) const override {
    return fails("open_folder") ? -1 : IdentitySteps::open_folder(path);
  }
  int flush_folder(int fd) const override { return fails("flush_folder") ? -1 : IdentitySteps::flush_folder(fd); }

 private:
  bool fails(const char* step) const {
    if (step_ != step) return false;
    // Sets errno as a failing system call would, for code that looks at it after the -1.
    errno = EIO;
    return true;
  }
  std::string step_;
};

// Up to the link nothing reaches the key's name, so no half key can block
// the next try; after it the whole file is there and the next call uses it.
TEST(IdentityFile, AFailedStepLeavesNoPartialKey) {
  for (const std::string step : {"create", "write", "flush", "close", "link"}) {
    const ScratchFolder scratch;
    const std::string folder = scratch.path("");
    EXPECT_EQ(verdict(load_or_create_identity(folder, FailingSteps(step))), messages::key_not_stored) << step;
    // An empty folder shows that the file made by the earlier steps was removed as well, not just
    // that the final name is free.
    EXPECT_TRUE(names_in(folder).empty()) << step;
    EXPECT_EQ(verdict(load_or_create_identity(folder)), "ok") << step;
  }
  // These two steps come after the link, so the call reports a failure although the key file is
  // already in place under its name.
  for (const std::string step : {"open_folder", "flush_folder"}) {
    const ScratchFolder scratch;
    const std::string folder = scratch.path("");
    EXPECT_EQ(verdict(load_or_create_identity(folder, FailingSteps(step))), messages::key_not_stored) << step;
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"onboarding-key.json"}) << step;
    const auto kept = load_or_create_identity(folder);
    ASSERT_TRUE(kept) << step;
    EXPECT_EQ(ScratchFolder::read(folder + "/onboarding-key.json"), identity_text(*kept));
  }
}

// Another creator links its file just before this one does.
class LosingSteps : public IdentitySteps {
 public:
  // link(2) does not replace an existing name, so the real call fails here because the file was
  // written first. Creation has to take that as a lost race and read the other file.
  int link(const char* from, const char* to) const override {
    ScratchFolder::write(to, R"({"id":"winner","key":"k"})");
    return IdentitySteps::link(from, to);
  }
};

TEST(IdentityFile, TheLoserOfTheLinkReadsTheWinner) {
  const ScratchFolder scratch;
  const auto identity = load_or_create_identity(scratch.path(""), LosingSteps());
  ASSERT_TRUE(identity) << identity.error().message;
  EXPECT_EQ(identity->id, "winner");
  EXPECT_EQ(names_in(scratch.path("")), std::vector<std::string>{"onboarding-key.json"});
}

// Processes released together from one pipe all end with the one identity.
TEST(IdentityFile, RacingProcessesMakeOneIdentity) {
  // One round may miss the race by luck, so it is run five times, each in a new folder. "data"
  // does not exist yet, so the processes compete to make the folder too.
  for (int round = 0; round < 5; ++round) {
    const ScratchFolder scratch;
    const std::string folder = scratch.path("data");
    int start[2], results[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(results), 0);
    constexpr int creators = 4;
    for (int i = 0; i < creators; ++i) {
      // The parent goes on forking; only the child runs the rest of the body, and it leaves
      // through _exit, which skips destructors and the test framework's own ending.
      if (::fork() != 0) continue;
      ::close(start[1]);
      // No byte is ever sent: read returns at end of file, once the parent and every child have
      // closed their write ends. That holds the early children back until all are forked.
      char c;
      (void)::read(start[0], &c, 1);
      const auto identity = load_or_create_identity(folder);
      // Each child sends its line in one small write, which a pipe keeps whole, so lines of
      // different children do not mix.
      const std::string line = (identity ? identity->id : identity.error().message) + "\n";
      (void)::write(results[1], line.data(), line.size());
      ::_exit(0);
    }
    ::close(start[0]);
    ::close(start[1]);
    ::close(results[1]);
    // With all children gone, their few short lines already lie in the pipe, and the single read
    // below gets them together.
    for (int i = 0; i < creators; ++i) ::wait(nullptr);
    std::string out(4096, '\0');
    out.resize(static_cast<std::size_t>(::read(results[0], out.data(), out.size())));
    ::close(results[0]);
    std::set<std::string> ids;
    std::size_t lines = 0;
    // Cuts at each newline: for "a\nb\n" it takes "a" at 0, then "b" at 2, and stops with lines at
    // 2.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
      ids.insert(out.substr(at, end - at));
    // The set hides duplicates, so the line count is what reveals a child that ended without
    // reporting.
    EXPECT_EQ(lines, static_cast<std::size_t>(creators));
    const auto stored = load_or_create_identity(folder);
    ASSERT_TRUE(stored);
    // An error message from a child would be one more element here, so this also proves that each
    // creator succeeded.
    EXPECT_EQ(ids, std::set<std::string>{stored->id});
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"onboarding-key.json"});
  }
}

}  // namespace
}  // namespace browser_bridge::onboarding
