/*
 * Checks that write_file_atomically replaces a file whole or reports which stage failed. One test
 * writes to the real file system, one makes a chosen step fail through FailingFileSteps, and one
 * passes paths whose folder is missing or impossible. After a write the tests read the target
 * back, because a reported failure alone does not tell which bytes are left.
 */
#include "core/files/write_file_atomically.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/tests/failing_file_steps.hpp"

namespace core::files {
namespace {

namespace fs = std::filesystem;
using core::testing::FailingFileSteps;
using core::testing::FileStep;

// A file that cannot be opened gives an empty string, so a lost target fails the comparison with
// "old" or "new".
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WriteFileAtomically : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("divadi-gateway-file-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The new bytes replace the old through "<stem>.new"; missing folders are
// made; the file is private to the user.
TEST_F(WriteFileAtomically, ReplacesThroughTheNewFile) {
  const auto target = dir_ / "deeper" / "gateway-meter.json";
  ASSERT_TRUE(write_file_atomically(target.string(), "{\"a\":1}"));
  // The second text is shorter than the first, so bytes left over from the old file would show.
  ASSERT_TRUE(write_file_atomically(target.string(), "{}"));
  EXPECT_EQ(slurp(target), "{}");
  EXPECT_FALSE(fs::exists(dir_ / "deeper" / "gateway-meter.new"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

// Each failing step gives its message, and the old bytes stay until the
// rename: the old file is never deleted first.
TEST_F(WriteFileAtomically, FailuresKeepTheOldFile) {
  const struct {
    FileStep step;
    const char* message;
    // What the target holds after the failure: flush_folder comes after the rename, so the new
    // bytes are in place although an error is returned.
    const char* left;
  } cases[] = {
      {FileStep::create, "Bruginstellingen niet schrijfbaar", "old"},
      {FileStep::write, "Bruginstellingen niet schrijfbaar", "old"},
      {FileStep::flush, "Bruginstellingen niet schrijfbaar", "old"},
      {FileStep::rename, "Bruginstellingen niet opgeslagen", "old"},
      {FileStep::flush_folder, "Bruginstellingen niet opgeslagen", "new"},
  };
  const auto target = dir_ / "gateway.json";
  for (const auto& c : cases) {
    // Written afresh each round, so no case depends on what the one before left.
    std::ofstream(target, std::ios::binary) << "old";
    const auto written = write_file_atomically(target.string(), "new", FailingFileSteps(c.step, EIO));
    ASSERT_FALSE(written) << core::testing::file_step_name(c.step);
    EXPECT_EQ(written.error().message, c.message);
    EXPECT_EQ(slurp(target), c.left) << core::testing::file_step_name(c.step);
  }
}

// A path without a folder, and a folder that cannot be made.
TEST_F(WriteFileAtomically, FolderMessages) {
  auto written = write_file_atomically("gateway.json", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Appopslag ontbreekt");
  // A regular file takes the folder's name, so the folder cannot be made.
  std::ofstream(dir_ / "plain") << "a file, not a folder";
  written = write_file_atomically((dir_ / "plain" / "gateway.json").string(), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Appopslag niet beschikbaar");
}

}  // namespace
}  // namespace core::files
