#pragma once
// The bytes of a file as one text, for tests that compare files or read
// fixtures; the empty text when the file cannot be read.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace core::testing {

[[nodiscard]] inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace core::testing
