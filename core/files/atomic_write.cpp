#include "core/files/atomic_write.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace core::files {
namespace {

Result<void> os_failure(int error_number) { return fail(os_error_text(error_number)); }

// Constant-initialised: no constructor runs at start-up.
constexpr FileSteps system_steps;

class Descriptor {
 public:
  Descriptor(int fd, const FileSteps& steps) : fd_(fd), steps_(steps) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) (void)steps_.close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Closes now and reports what close said.
  [[nodiscard]] int close() {
    const int rc = steps_.close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
  const FileSteps& steps_;
};

// How much of a file is written before the storage device is told to take
// it: the flush at the end then waits for the last part instead of the
// whole file, a millisecond or more of a save of megabytes.
constexpr std::size_t writeback_step = 512 * 1024;

// The pieces without the empty ones, cut where the text crosses a multiple
// of `writeback_step`.
std::vector<std::string_view> cut_at_steps(std::span<const std::string_view> pieces) {
  std::vector<std::string_view> cut;
  cut.reserve(pieces.size());
  std::size_t room = writeback_step;
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      cut.push_back(piece.substr(0, room));
      piece.remove_prefix(cut.back().size());
      room -= cut.back().size();
      if (room == 0) room = writeback_step;
    }
  }
  return cut;
}

// Writes every piece, going on after a short write where it stopped.
Result<void> write_pieces(const FileSteps& steps, int fd, std::span<std::string_view> rest) {
  while (!rest.empty()) {
    const long n = steps.write(fd, rest);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_failure(errno);
    if (n == 0) return fail("failed to write whole buffer");
    auto written = static_cast<std::size_t>(n);
    while (!rest.empty() && written >= rest.front().size()) {
      written -= rest.front().size();
      rest = rest.subspan(1);
    }
    if (written > 0) rest.front().remove_prefix(written);
  }
  return ok();
}

// Writes the pieces a step at a time, each step sent on to the storage
// device once it is written.
Result<void> write_all(const FileSteps& steps, int fd, std::span<const std::string_view> pieces) {
  std::vector<std::string_view> left = cut_at_steps(pieces);
  std::span<std::string_view> rest(left);
  std::size_t done = 0;
  while (!rest.empty()) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    while (count < rest.size() && bytes < writeback_step) bytes += rest[count++].size();
    CORE_CHECK(write_pieces(steps, fd, rest.first(count)));
    (void)steps.start_writeback(fd, done, bytes);
    done += bytes;
    rest = rest.subspan(count);
  }
  return ok();
}

// Flushes the folder that holds `path`, so that the rename survives.
Result<void> flush_folder_of(const FileSteps& steps, const std::string& path) {
  const auto folder = parent_folder(path);
  Descriptor dir(steps.open_folder(folder.empty() ? "." : folder.c_str()), steps);
  if (dir.get() < 0) return os_failure(errno);
  if (steps.flush_folder(dir.get()) != 0 && errno != EINVAL) return os_failure(errno);
  return ok();
}

}  // namespace

// Never follows a link planted under the temporary name.
int FileSteps::create(const char* path) const {
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}
long FileSteps::write(int fd, std::span<const std::string_view> pieces) const {
  iovec vectors[IOV_MAX];
  const std::size_t count = std::min<std::size_t>(pieces.size(), IOV_MAX);
  for (std::size_t i = 0; i < count; ++i) vectors[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
  return ::writev(fd, vectors, static_cast<int>(count));
}
int FileSteps::start_writeback(int fd, std::size_t from, std::size_t length) const {
#ifdef __wasi__  // WASI has no writeback of its own to start
  (void)fd, (void)from, (void)length;
  return 0;
#else
  return ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#endif
}
int FileSteps::flush(int fd) const { return ::fsync(fd); }
int FileSteps::close(int fd) const { return ::close(fd); }
int FileSteps::rename(const char* from, const char* to) const { return ::rename(from, to); }
int FileSteps::open_folder(const char* path) const { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
int FileSteps::flush_folder(int fd) const { return ::fsync(fd); }

const FileSteps& system_file_steps() { return system_steps; }

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void ReplacedFile::close() {
  if (fd_ >= 0) (void)::close(std::exchange(fd_, -1));
}

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

std::string temporary_path(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot <= name_start) return std::string(path) + ".tmp";
  return std::string(path.substr(0, dot)) + ".tmp";
}

void remove_leftover_temporary(std::string_view path) {
  const auto temporary = temporary_path(path);
  struct stat info {};
  if (::lstat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode)) (void)::unlink(temporary.c_str());
}

std::string parent_folder(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || path == "/") return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

Result<void> create_folders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return ok();
    return os_failure(ENOTDIR);
  }
  const auto parent = parent_folder(folder);
  if (!parent.empty() && parent != folder) CORE_CHECK(create_folders(parent));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_failure(errno);
  return ok();
}

Result<void> write_temporary(const std::string& temporary, std::span<const std::string_view> pieces,
                             const FileSteps& steps) {
  Descriptor file(steps.create(temporary.c_str()), steps);
  if (file.get() < 0) return os_failure(errno);
#ifndef __wasi__  // WASI has no file modes
  // A file left by an earlier run keeps its mode through O_TRUNC.
  if (::fchmod(file.get(), 0600) != 0) return os_failure(errno);
#endif
  CORE_CHECK(write_all(steps, file.get(), pieces));
  if (steps.flush(file.get()) != 0) return os_failure(errno);
  if (file.close() != 0) return os_failure(errno);
  return ok();
}

Result<void> move_into_place(const std::string& temporary, const std::string& path, const FileSteps& steps,
                             ReplacedFile* replaced) {
  // Only a handle: a file that cannot be opened is freed at the rename, as
  // without one.
  if (replaced != nullptr) *replaced = ReplacedFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (steps.rename(temporary.c_str(), path.c_str()) != 0) return os_failure(errno);
  return flush_folder_of(steps, path);
}

Result<void> replace_file(const std::string& path, const std::string& temporary, std::string_view text,
                          const FileSteps& steps) {
  return replace_file(path, temporary, std::span<const std::string_view>(&text, 1), steps);
}

Result<void> replace_file(const std::string& path, const std::string& temporary,
                          std::span<const std::string_view> pieces, const FileSteps& steps, ReplacedFile* replaced) {
  CORE_CHECK(write_temporary(temporary, pieces, steps));
  return move_into_place(temporary, path, steps, replaced);
}

}  // namespace core::files
