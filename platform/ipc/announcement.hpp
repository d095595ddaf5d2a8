#pragma once
// `headless-ipc.json`: how a test or a person finds the running IPC stand-in.
//
// The file holds {"port":N,"token":"<64 hex>"}, mode 0600, and exists only
// while the stand-in answers: it is written once every service has started
// and removed when the program ends.

#include <cstdint>
#include <string>

#include "core/result.hpp"

namespace platform::ipc {

inline constexpr const char* announcement_file_name = "headless-ipc.json";

class Announcement {
 public:
  // Writes the file into `folder` (whole-file replacement).
  [[nodiscard]] static core::Result<Announcement> write(const std::string& folder, std::uint16_t port,
                                                        const std::string& token);

  Announcement(Announcement&& other) noexcept;
  Announcement& operator=(Announcement&&) = delete;
  Announcement(const Announcement&) = delete;
  ~Announcement();  // removes the file

  [[nodiscard]] const std::string& path() const { return path_; }
  // Removes the file now; errors are ignored (the file may be gone already).
  void remove();

 private:
  explicit Announcement(std::string path) : path_(std::move(path)) {}
  std::string path_;  // empty once removed or moved from
};

}  // namespace platform::ipc
