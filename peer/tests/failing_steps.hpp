#pragma once
// File steps that fail one system call of a save, by name: "create",
// "write", "flush", "rename" or "flush folder".

#include <cerrno>
#include <string>

#include "core/files/atomic_write.hpp"

namespace peer::test {

class FailingSteps final : public core::files::FileSteps {
 public:
  explicit FailingSteps(std::string step) : step_(std::move(step)) {}
  int create(const char* path) const override { return step_ == "create" ? refuse() : FileSteps::create(path); }
  long write(int fd, std::span<const std::string_view> pieces) const override {
    return step_ == "write" ? refuse() : FileSteps::write(fd, pieces);
  }
  int flush(int fd) const override { return step_ == "flush" ? refuse() : FileSteps::flush(fd); }
  int rename(const char* from, const char* to) const override {
    return step_ == "rename" ? refuse() : FileSteps::rename(from, to);
  }
  int flush_folder(int fd) const override { return step_ == "flush folder" ? refuse() : FileSteps::flush_folder(fd); }

 private:
  static int refuse() {
    errno = EIO;
    return -1;
  }
  std::string step_;
};

}  // namespace peer::test
