/*
 * Gives each test its own real folder: construct a ScratchFolder, make paths with file(), then
 * write, age and list through the free functions. Age a file after its last write, since writing
 * resets the time.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed afterwards,
// with the few file steps the update tests need.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace network::updates::testing {

class ScratchFolder {
 public:
  // Process id and counter keep parallel test programs and several folders in one program apart. A
  // reused process id may meet an old folder, so that is removed first.
  explicit ScratchFolder(const std::string& tag) {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("divadi-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // The overload with an error code does not throw for a failed removal; an exception leaving a
  // destructor would end the program.
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces existing content. The temporary stream closes at the end of the statement, so the bytes
// are written before the next step.
inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sets the file's last change to `days` days ago.
inline void age_file(const std::string& path, int days) {
  const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * days);
  const timespec stamp{std::chrono::system_clock::to_time_t(when), 0};
  // Access time first, then modification time.
  const timespec times[2] = {stamp, stamp};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace network::updates::testing
