/*
 * Runs read_limited against real files, folders, a FIFO and a symlink in a scratch folder that is
 * made before each test and removed after it, and checks which outcome and error number come back.
 */
#include "core/files/read_limited.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace core::files {
namespace {

namespace fs = std::filesystem;
using Outcome = LimitedRead::Outcome;

class ReadLimited : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("divadi-read-limited-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a killed run with the same process id may have left; a folder that does not
    // exist is no error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The outcomes at the limit and beside it.
TEST_F(ReadLimited, Sizes) {
  EXPECT_EQ(read_limited(path("none"), 4).outcome, Outcome::absent);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is read.
  std::ofstream(path("four")) << "abcd";
  const auto four = read_limited(path("four"), 4);
  EXPECT_EQ(four.outcome, Outcome::text);
  EXPECT_EQ(four.text, "abcd");
  // The limit is inclusive: four bytes pass with limit 4 and are too large with 3.
  EXPECT_EQ(read_limited(path("four"), 3).outcome, Outcome::too_large);
  std::ofstream(path("empty")) << "";
  EXPECT_EQ(read_limited(path("empty"), 0).outcome, Outcome::text);
}

// What is not a regular file, or cannot be reached, is unreadable with the
// system's reason; a FIFO without writer is not waited for.
TEST_F(ReadLimited, Unreadable) {
  fs::create_directory(path("folder"));
  std::ofstream(path("file")) << "x";
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // The relative target resolves beside the link, so it points at itself.
  fs::create_symlink("loop", path("loop"));
  const struct {
    const char* name;
    int error;
  } cases[] = {{"folder", EISDIR}, {"file/below", ENOTDIR}, {"fifo", EINVAL}, {"loop", ELOOP}};
  for (const auto& c : cases) {
    const auto r = read_limited(path(c.name), 100);
    EXPECT_EQ(r.outcome, Outcome::unreadable) << c.name;
    EXPECT_EQ(r.error_number, c.error) << c.name;
  }
}

}  // namespace
}  // namespace core::files
