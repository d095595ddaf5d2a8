#include "core/files/atomic_write.hpp"

#include "core/files/write_file_atomically.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "core/tests/failing_file_steps.hpp"

namespace core::files {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("divadi-atomic-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The temporary name replaces the extension, or adds one.
TEST(TemporaryPath, Names) {
  EXPECT_EQ(temporary_path("/data/library.json"), "/data/library.tmp");
  EXPECT_EQ(temporary_path("/data/archive.tar.gz"), "/data/archive.tar.tmp");
  EXPECT_EQ(temporary_path("/data/plain"), "/data/plain.tmp");
  EXPECT_EQ(temporary_path("/da.ta/plain"), "/da.ta/plain.tmp");
  EXPECT_EQ(temporary_path("/data/.hidden"), "/data/.hidden.tmp");
}

// Parent folders, and paths that have none.
TEST(ParentFolder, Table) {
  EXPECT_EQ(parent_folder("/data/library.json"), "/data");
  EXPECT_EQ(parent_folder("/library.json"), "/");
  EXPECT_EQ(parent_folder("library.json"), "");
  EXPECT_EQ(parent_folder("/"), "");
  EXPECT_EQ(parent_folder(""), "");
}

// A save replaces the whole file, reusing a temporary left by a failed one.
TEST_F(AtomicWrite, ReplacesWholeFileAndReusesTemporary) {
  const auto path = (dir_ / "library.json").string();
  const auto tmp = temporary_path(path);
  std::ofstream(tmp) << "left over from a failed save, and longer than the new text";
  ASSERT_TRUE(replace_file(path, tmp, "first").ok());
  EXPECT_EQ(slurp(path), "first");
  EXPECT_FALSE(fs::exists(tmp));
  ASSERT_TRUE(replace_file(path, tmp, "second").ok());
  EXPECT_EQ(slurp(path), "second");
}

// A plain file in the temporary's place is what a killed save leaves: it
// goes, the store beside it stays. A folder or a link of that name is no
// leftover of ours and stays as it is, and so does every other file.
TEST_F(AtomicWrite, OnlyALeftoverTemporaryIsRemoved) {
  const auto path = (dir_ / "library.json").string();
  const auto tmp = temporary_path(path);
  std::ofstream(path) << "store";
  std::ofstream(dir_ / "other.tmp") << "not ours";
  std::ofstream(tmp) << "cut short";
  remove_leftover_temporary(path);
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_EQ(slurp(path), "store");
  EXPECT_EQ(slurp(dir_ / "other.tmp"), "not ours");
  remove_leftover_temporary(path);  // none left: nothing to do

  fs::create_directory(tmp);
  remove_leftover_temporary(path);
  EXPECT_TRUE(fs::is_directory(tmp));
  fs::remove(tmp);
  fs::create_symlink(dir_ / "other.tmp", tmp);
  remove_leftover_temporary(path);
  EXPECT_TRUE(fs::is_symlink(tmp));
  EXPECT_EQ(slurp(dir_ / "other.tmp"), "not ours");
}

// Open handles on the old text of `path`, whose name is gone.
int held_old_files(const std::string& path) {
  int count = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error).string() == path + " (deleted)") ++count;
  }
  return count;
}

// With a holder, the replaced file stays open (and its storage taken) until
// the holder closes it; a first save replaces no file and holds nothing.
TEST_F(AtomicWrite, ReplacedFileIsHeldUntilClosed) {
  const auto path = (dir_ / "library.json").string();
  const std::string_view first = "first";
  ReplacedFile replaced;
  ASSERT_TRUE(replace_file(path, temporary_path(path), std::span(&first, 1), system_file_steps(), &replaced).ok());
  EXPECT_FALSE(replaced.held());
  const std::string_view second = "second";
  ASSERT_TRUE(replace_file(path, temporary_path(path), std::span(&second, 1), system_file_steps(), &replaced).ok());
  EXPECT_TRUE(replaced.held());
  EXPECT_EQ(slurp(path), "second");
  EXPECT_EQ(held_old_files(path), 1);
  replaced.close();
  EXPECT_FALSE(replaced.held());
  EXPECT_EQ(held_old_files(path), 0);
}

// A folder in the temporary file's place makes the save fail with the
// system's text, and the old file stays as it was.
TEST_F(AtomicWrite, FailureLeavesOldFile) {
  const auto path = (dir_ / "library.json").string();
  std::ofstream(path) << "old";
  fs::create_directory(temporary_path(path));
  const auto saved = replace_file(path, temporary_path(path), "new");
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().message.find("(os error 21)"), std::string::npos) << saved.error().message;
  EXPECT_EQ(slurp(path), "old");
}

// Every failed step is reported with the system's text. Up to the rename the
// old file stays whole; after it the file holds the new text, and a folder
// that could not be flushed still makes the replacement a failed one.
TEST_F(AtomicWrite, EachFailedStepIsReported) {
  const auto path = (dir_ / "library.json").string();
  for (const auto step : testing::every_file_step) {
    const auto name = testing::file_step_name(step);
    std::ofstream(path) << "old";
    const auto saved = replace_file(path, temporary_path(path), "new", testing::FailingFileSteps(step, EIO));
    ASSERT_FALSE(saved.ok()) << name;
    EXPECT_EQ(saved.error().message, os_error_text(EIO)) << name;
    const bool renamed = step == testing::FileStep::open_folder || step == testing::FileStep::flush_folder;
    EXPECT_EQ(slurp(path), renamed ? "new" : "old") << name;
  }
}

// Writes that take a few bytes at a time (stopping inside a piece or at its
// end) or are interrupted are repeated until the whole text is written; a
// write that takes nothing is a failure.
TEST_F(AtomicWrite, ShortAndInterruptedWrites) {
  class Choppy : public FileSteps {
   public:
    explicit Choppy(std::size_t most) : most_(most) {}
    long write(int fd, std::span<const std::string_view> pieces) const override {
      interrupted_ = !interrupted_;
      if (interrupted_) {
        errno = EINTR;
        return -1;
      }
      std::vector<std::string_view> first;
      std::size_t room = most_;
      for (std::size_t i = 0; i < pieces.size() && room > 0; ++i) {
        first.push_back(pieces[i].substr(0, room));
        room -= first.back().size();
      }
      if (first.empty()) return 0;
      return FileSteps::write(fd, first);
    }

   private:
    std::size_t most_;
    mutable bool interrupted_ = false;
  };
  const auto path = (dir_ / "library.json").string();
  std::ofstream(path) << "old";
  ASSERT_TRUE(replace_file(path, temporary_path(path), "a longer new text", Choppy(2)).ok());
  EXPECT_EQ(slurp(path), "a longer new text");
  const std::vector<std::string_view> pieces{"in ", "", "pie", "ces", " at last"};
  for (const std::size_t most : {1, 3, 4, 100}) {
    ASSERT_TRUE(replace_file(path, temporary_path(path), pieces, Choppy(most)).ok()) << most;
    EXPECT_EQ(slurp(path), "in pieces at last") << most;
  }
  EXPECT_FALSE(replace_file(path, temporary_path(path), "newer", Choppy(0)).ok());
  EXPECT_EQ(slurp(path), "in pieces at last");
}

// A long text is written a step of 512 KiB at a time, pieces cut where a
// step ends, and each step is sent on to the device once it is written, in
// order; a head start that fails fails nothing, since the flush answers.
TEST_F(AtomicWrite, LongTextsAreSentOnStepByStep) {
  using Range = std::pair<std::size_t, std::size_t>;
  class Recording : public FileSteps {
   public:
    long write(int fd, std::span<const std::string_view> pieces) const override {
      std::size_t bytes = 0;
      for (const std::string_view piece : pieces) bytes += piece.size();
      writes.push_back(bytes);
      return FileSteps::write(fd, pieces);
    }
    int start_writeback(int, std::size_t from, std::size_t length) const override {
      started.emplace_back(from, length);
      errno = EIO;
      return -1;
    }
    mutable std::vector<std::size_t> writes;
    mutable std::vector<Range> started;
  };
  const std::size_t step = 512 * 1024;
  const std::string first(700'000, 'a');
  const std::string second(step * 2 - first.size() - 1, 'b');
  const std::string last(10, 'c');
  const std::vector<std::string_view> pieces{"{", first, "", second, last};
  const auto path = (dir_ / "library.json").string();
  Recording steps;
  ASSERT_TRUE(replace_file(path, temporary_path(path), pieces, steps).ok());
  EXPECT_EQ(slurp(path), "{" + first + second + last);
  EXPECT_EQ(steps.writes, (std::vector<std::size_t>{step, step, 10}));
  EXPECT_EQ(steps.started, (std::vector<Range>{{0, step}, {step, step}, {2 * step, 10}}));
}

// A file system that cannot flush folders at all has no such step to fail.
TEST_F(AtomicWrite, FolderFlushUnsupported) {
  const auto path = (dir_ / "library.json").string();
  ASSERT_TRUE(replace_file(path, temporary_path(path), "new",
                           testing::FailingFileSteps(testing::FileStep::flush_folder, EINVAL))
                  .ok());
  EXPECT_EQ(slurp(path), "new");
}

// Missing folders are made, private to the user.
TEST_F(AtomicWrite, CreatesFolders) {
  const auto folder = (dir_ / "a" / "b").string();
  ASSERT_TRUE(create_folders(folder).ok());
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::ofstream((dir_ / "file").string()) << "x";
  EXPECT_FALSE(create_folders((dir_ / "file" / "sub").string()).ok());
}

// The temporary file is never written through a link planted under its
// name, and a leftover one with a wider mode comes out 0600.
TEST_F(AtomicWrite, TemporaryFileRefusesLinksAndNarrowsItsMode) {
  const fs::path target = dir_ / "elsewhere";
  { std::ofstream(target) << "untouched"; }
  fs::create_symlink(target, dir_ / "peer.tmp");
  EXPECT_FALSE(write_temporary((dir_ / "peer.tmp").string(), "secret"));
  EXPECT_EQ(slurp(target), "untouched");
  fs::remove(dir_ / "peer.tmp");
  { std::ofstream(dir_ / "peer.tmp") << "old"; }
  fs::permissions(dir_ / "peer.tmp", fs::perms(0644));
  ASSERT_TRUE(write_temporary((dir_ / "peer.tmp").string(), "new"));
  struct stat info {};
  ::stat((dir_ / "peer.tmp").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_TRUE(move_into_place((dir_ / "peer.tmp").string(), (dir_ / "peer.json").string()));
  EXPECT_EQ(slurp(dir_ / "peer.json"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "peer.tmp"));
}

// The new bytes replace the old through "<stem>.new"; missing folders are
// made; the file is private to the user.
TEST_F(AtomicWrite, GatewayFileReplacedThroughTheNewFile) {
  const auto target = dir_ / "deeper" / "gateway-meter.json";
  ASSERT_TRUE(write_file_atomically(target.string(), "{\"a\":1}"));
  ASSERT_TRUE(write_file_atomically(target.string(), "{}"));
  EXPECT_EQ(slurp(target), "{}");
  EXPECT_FALSE(fs::exists(dir_ / "deeper" / "gateway-meter.new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

// Each failing step gives its message, and the old bytes stay until the
// rename: the old file is never deleted first.
TEST_F(AtomicWrite, GatewayFileFailuresKeepTheOldFile) {
  const struct {
    core::testing::FileStep step;
    const char* message;
    const char* left;
  } cases[] = {
      {core::testing::FileStep::create, "Bruginstellingen niet schrijfbaar", "old"},
      {core::testing::FileStep::write, "Bruginstellingen niet schrijfbaar", "old"},
      {core::testing::FileStep::flush, "Bruginstellingen niet schrijfbaar", "old"},
      {core::testing::FileStep::rename, "Bruginstellingen niet opgeslagen", "old"},
      {core::testing::FileStep::flush_folder, "Bruginstellingen niet opgeslagen", "new"},
  };
  const auto target = dir_ / "gateway.json";
  for (const auto& c : cases) {
    std::ofstream(target, std::ios::binary) << "old";
    const auto written = write_file_atomically(target.string(), "new", core::testing::FailingFileSteps(c.step, EIO));
    ASSERT_FALSE(written) << core::testing::file_step_name(c.step);
    EXPECT_EQ(written.error().message, c.message);
    EXPECT_EQ(slurp(target), c.left) << core::testing::file_step_name(c.step);
  }
}

// A path without a folder, and a folder that cannot be made.
TEST_F(AtomicWrite, GatewayFileFolderMessages) {
  auto written = write_file_atomically("gateway.json", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Appopslag ontbreekt");
  std::ofstream(dir_ / "plain") << "a file, not a folder";
  written = write_file_atomically((dir_ / "plain" / "gateway.json").string(), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Appopslag niet beschikbaar");
}

}  // namespace
}  // namespace core::files
