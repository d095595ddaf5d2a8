#pragma once
// A save runner for the action tests of changes whose reply is built beside
// their save, and the file reader it notes the file with.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "core/library/save.hpp"

namespace core::testing {

inline std::string slurp_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the work beside a save as soon as it is started, and notes the
// library file as that work found it.
class FileAtStart final : public library::SaveRunner {
 public:
  explicit FileAtStart(std::filesystem::path file) : file_(std::move(file)) {}
  void start(std::function<Result<void>()> step) override {
    ++started;
    seen = slurp_file(file_);
    done_ = step();
  }
  Result<void> wait() override { return std::exchange(done_, ok()); }
  int started = 0;
  std::string seen;

 private:
  std::filesystem::path file_;
  Result<void> done_ = ok();
};

}  // namespace core::testing
