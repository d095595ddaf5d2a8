#pragma once
// Replacing a file whole: the new text goes to a temporary file beside it,
// is flushed to the storage device and then renamed over the old file in one
// step, so the file always holds either the old or the new text.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace core::files {

// The path with its extension replaced by "tmp" ("library.json" gives
// "library.tmp"; a name without extension gets ".tmp" added).
[[nodiscard]] std::string temporary_path(std::string_view path);

// Removes the temporary file that a replacement of `path` left when it was
// cut short (the process killed before its rename): nothing reads it, and
// it would lie there, as large as the store, until the next save. Only a
// plain file goes; anything else of that name stays. Call it only where no
// replacement of `path` can be under way: at the start, before `path` is
// read. A failure is not reported, as the next save writes over the file.
void remove_leftover_temporary(std::string_view path);

// The folder part of `path`; empty when it has none.
[[nodiscard]] std::string parent_folder(std::string_view path);

// Creates `folder` and its missing parents (mode 0700 for new folders).
// Failures carry the operating system's error text.
[[nodiscard]] Result<void> create_folders(const std::string& folder);

// The system calls of a replacement, one per step, so that a test can make
// any step fail. Each answers as its system call does: -1 (or a negative
// count) with errno set. The defaults are the system's own calls; the class
// has no state and a trivial destructor, so the default set is a constant.
class FileSteps {
 public:
  // Opens the temporary file for writing, created 0600 or truncated.
  virtual int create(const char* path) const;
  // Writes the pieces one after the other in one call (gathering at most
  // the system's limit of pieces) and answers the bytes written.
  virtual long write(int fd, std::span<const std::string_view> pieces) const;
  // Starts writing `length` bytes of the file from `from` on to the storage
  // device and does not wait for them (sync_file_range): a head start for
  // the flush, which still answers for every byte, so its result counts for
  // nothing.
  virtual int start_writeback(int fd, std::size_t from, std::size_t length) const;
  // Flushes a file to the storage device (fsync).
  virtual int flush(int fd) const;
  virtual int close(int fd) const;
  // Replaces `to` with `from` in one step.
  virtual int rename(const char* from, const char* to) const;
  virtual int open_folder(const char* path) const;
  virtual int flush_folder(int fd) const;
};

// The system's own calls.
[[nodiscard]] const FileSteps& system_file_steps();

// An open handle on the file whose name a replacement took, or none. The
// system frees a file's storage once its last name and its last handle are
// gone, which for a file of megabytes takes about as long as writing it:
// holding this handle moves that work to when it is closed, so a caller can
// free the old text after its reply has gone out.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  explicit ReplacedFile(int fd) : fd_(fd) {}
  ReplacedFile(ReplacedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ReplacedFile& operator=(ReplacedFile&& other) noexcept;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile() { close(); }

  [[nodiscard]] bool held() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

// Writes `text` to `temporary`, flushes it and renames it over `path`; the
// folder is flushed afterwards so the rename itself survives a power loss.
// Every failed step is reported with the operating system's error text. A
// failure up to the rename leaves `path` untouched and may leave `temporary`
// behind. When the folder cannot be opened or flushed, `path` already holds
// the new text but it may not survive a power loss: that is reported as a
// failure too, so that no caller takes an unsure save for a sure one. A file
// system that cannot flush folders at all (EINVAL) has no such step.
[[nodiscard]] Result<void> replace_file(const std::string& path, const std::string& temporary, std::string_view text,
                                        const FileSteps& steps = system_file_steps());
// The same for a text in pieces, written without putting them together;
// with `replaced`, the old file is kept open there (when there was one).
[[nodiscard]] Result<void> replace_file(const std::string& path, const std::string& temporary,
                                        std::span<const std::string_view> pieces,
                                        const FileSteps& steps = system_file_steps(), ReplacedFile* replaced = nullptr);

// The two steps of `replace_file`, for callers with work between them:
// `temporary` is created 0600 (never through a link), written and flushed;
// then renamed over `path` and the folder flushed, reported as above.
[[nodiscard]] Result<void> write_temporary(const std::string& temporary, std::span<const std::string_view> pieces,
                                           const FileSteps& steps = system_file_steps());
[[nodiscard]] inline Result<void> write_temporary(const std::string& temporary, std::string_view text,
                                                  const FileSteps& steps = system_file_steps()) {
  return write_temporary(temporary, std::span<const std::string_view>(&text, 1), steps);
}
[[nodiscard]] Result<void> move_into_place(const std::string& temporary, const std::string& path,
                                           const FileSteps& steps = system_file_steps(),
                                           ReplacedFile* replaced = nullptr);

// The operating system's display text of an error number: its message and
// the number, e.g. "Permission denied (os error 13)".
[[nodiscard]] std::string os_error_text(int error_number);

}  // namespace core::files
