/*
 * Gives each test that derives from it a directory of its own, with helpers for paths and whole
 * files; a fixture that overrides SetUp must call this one before using them.
 */
#pragma once
// A fresh folder per test below the system's temporary folder, removed after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace output::testing {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id separates parallel runs, and the suite and test names separate tests within
    // one run.
    dir_ = std::filesystem::temp_directory_path() /
           ("divadi-output-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  [[nodiscard]] std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The temporary stream closes when the statement ends, so a read that follows sees the full
  // text.
  static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path dir_;
};

}  // namespace output::testing
