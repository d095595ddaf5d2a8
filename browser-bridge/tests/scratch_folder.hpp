/*
 * Ties a unique temporary directory to an object's lifetime and reads and writes whole files as
 * raw bytes. The two file helpers are static and take full paths, so names go through `path`
 * first.
 */
#pragma once
// A fresh folder for one test, made with mkdtemp and removed with all it holds.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace browser_bridge::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "divadi-bridge-XXXXXX").string();
    // `mkdtemp` fills in the X's in place, so it needs a writable string.
    root_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(root_); }
  // A copy's destructor would remove the folder while the other still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (root_ / name).string(); }

  static void write(const std::string& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  [[nodiscard]] static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path root_;
};

}  // namespace browser_bridge::testing
