/*
 * Lets tests see how a file replacement reacts when one step goes wrong. Each override asks
 * fails(), which sets errno for the chosen step, and then returns -1 or passes the call to the
 * real FileSteps.
 */
#pragma once
// File steps that fail one chosen step of a whole-file replacement with a
// chosen error, and run every other step for real.

#include <cerrno>
#include <cstddef>
#include <span>
#include <string_view>

#include "core/files/atomic_write.hpp"

namespace core::testing {

// The values index the names in file_step_name, so both must keep the same order. A new step also
// belongs in every_file_step, or tests that loop over it will miss it.
enum class FileStep { create, write, flush, close, rename, open_folder, flush_folder };

inline constexpr std::string_view file_step_name(FileStep step) {
  constexpr std::string_view names[] = {"create", "write", "flush", "close", "rename", "open_folder", "flush_folder"};
  return names[static_cast<std::size_t>(step)];
}

inline constexpr FileStep every_file_step[] = {FileStep::create,      FileStep::write,  FileStep::flush,
                                               FileStep::close,       FileStep::rename, FileStep::open_folder,
                                               FileStep::flush_folder};

class FailingFileSteps : public files::FileSteps {
 public:
  FailingFileSteps(FileStep failing, int error) : failing_(failing), error_(error) {}

  int create(const char* path) const override { return fails(FileStep::create) ? -1 : FileSteps::create(path); }
  long write(int fd, std::span<const std::string_view> pieces) const override {
    return fails(FileStep::write) ? -1 : FileSteps::write(fd, pieces);
  }
  int flush(int fd) const override { return fails(FileStep::flush) ? -1 : FileSteps::flush(fd); }
  // The descriptor is closed even when the close is reported failed, as the
  // system does.
  int close(int fd) const override {
    // The real close comes first, so that it cannot overwrite the errno that fails() sets
    // afterwards.
    const int rc = FileSteps::close(fd);
    return fails(FileStep::close) ? -1 : rc;
  }
  int rename(const char* from, const char* to) const override {
    return fails(FileStep::rename) ? -1 : FileSteps::rename(from, to);
  }
  int open_folder(const char* path) const override {
    return fails(FileStep::open_folder) ? -1 : FileSteps::open_folder(path);
  }
  int flush_folder(int fd) const override { return fails(FileStep::flush_folder) ? -1 : FileSteps::flush_folder(fd); }

 private:
  // Has a side effect: on a match errno holds the chosen error, for example EIO, when the caller
  // returns -1.
  bool fails(FileStep step) const {
    if (step != failing_) return false;
    errno = error_;
    return true;
  }

  FileStep failing_;
  int error_;
};

}  // namespace core::testing
