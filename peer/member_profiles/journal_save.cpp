/*
 * Turns a journal into one text and swaps it in for the stored file, with a message of its own for
 * each stage that can fail. save_journal settles the folder, the text and its size first, then
 * passes the caller's file steps through ExclusiveSteps to core::files. The wrapper's created flag
 * decides after a failed write whether there is a temporary file to remove.
 */
#include "peer/member_profiles/journal_save.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "peer/base/messages.hpp"

namespace peer::member_profiles {
namespace {

using core::fail;

std::atomic<std::uint64_t> save_counter{0};

// The given steps, except that the temporary file is created only when no
// file of its name exists, and whether that creation happened is noted.
class ExclusiveSteps final : public core::files::FileSteps {
 public:
  explicit ExclusiveSteps(const FileSteps& base) : base_(base) {}
  int create(const char* path) const override {
    // O_EXCL refuses a name that already exists, a link included; mode 0600 gives access to the
    // owner alone.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    created = fd >= 0;
    return fd;
  }
  long write(int fd, std::span<const std::string_view> pieces) const override { return base_.write(fd, pieces); }
  int flush(int fd) const override { return base_.flush(fd); }
  int close(int fd) const override { return base_.close(fd); }
  int rename(const char* from, const char* to) const override { return base_.rename(from, to); }
  int open_folder(const char* path) const override { return base_.open_folder(path); }
  int flush_folder(int fd) const override { return base_.flush_folder(fd); }
  mutable bool created = false;

 private:
  const FileSteps& base_;
};

}  // namespace

std::string journal_temporary_path(const std::string& journal_path) {
  // fetch_add gives the value before the addition, so process 4100 starts with "-4100-1.tmp" and
  // goes on with "-4100-2.tmp"; concurrent calls get different numbers.
  const auto n = save_counter.fetch_add(1) + 1;
  // Staying in the journal's folder matters because rename cannot cross file systems.
  return core::files::parent_folder(journal_path) + "/.peer-member-profiles-" + std::to_string(::getpid()) + "-" +
         std::to_string(n) + ".tmp";
}

core::Result<void> save_journal(const ProfileJournal& journal, const core::files::FileSteps& steps) {
  const auto folder = core::files::parent_folder(journal.path);
  if (folder.empty()) return fail(messages::journal_folder_missing);
  if (!core::files::create_folders(folder)) return fail(messages::journal_not_writable);
  const auto text = write_journal(journal.entries);
  if (text.size() > max_journal_bytes) return fail(messages::journal_limit);
  const auto temporary = journal_temporary_path(journal.path);
  const ExclusiveSteps exclusive(steps);
  if (!core::files::write_temporary(temporary, text, exclusive)) {
    // Nothing was created, so a file of that name is not this save's and must not be unlinked.
    if (!exclusive.created) return fail(messages::journal_no_temporary);
    (void)::unlink(temporary.c_str());
    return fail(messages::journal_not_saved);
  }
  if (!core::files::move_into_place(temporary, journal.path, exclusive)) {
    (void)::unlink(temporary.c_str());
    return fail(messages::journal_not_replaced);
  }
  return core::ok();
}

}  // namespace peer::member_profiles
