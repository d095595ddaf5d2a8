/*
 * Decides whether a choice replaces the stored one and carries out the replacement on disk.
 * save_choice_file validates, compares with newer_choice, writes through write_file and only then
 * updates the store in memory, so a failed write leaves the remembered choice as it was.
 * next_revision supplies revisions that win over the stored one under an equal stamp, up to the
 * ceiling.
 */
#include "network/sample_choice/store.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "network/sample_choice/messages.hpp"

namespace network::sample_choice {
namespace {

using core::fail;

bool exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link counts as present even when its target is
  // gone.
  return ::lstat(path.c_str(), &info) == 0;
}

// Moves the stored file aside as the previous copy (replacing an older
// one); true when there was a file to move.
core::Result<bool> move_aside(const std::string& path, const std::string& previous,
                              const core::files::FileSteps& steps) {
  if (!exists(path)) return false;
  if (steps.rename(path.c_str(), previous.c_str()) != 0) return fail(messages::not_saved);
  return true;
}

core::Result<void> write_file(const std::string& path, std::string_view text, const core::files::FileSteps& steps) {
  const auto folder = core::files::parent_folder(path);
  if (!folder.empty() && !core::files::create_folders(folder)) return fail(messages::not_saved);
  const auto temporary = core::files::temporary_path(path);
  // The new text is written in full before the stored file is touched, so a failure up to here
  // leaves that file in its place.
  if (!core::files::write_temporary(temporary, text, steps)) return fail(messages::not_saved);
  const auto previous = previous_path(path);
  CORE_TRY(const bool moved, move_aside(path, previous, steps));
  if (!core::files::move_into_place(temporary, path, steps)) {
    // Only a file this save moved aside goes back; an older previous copy
    // never takes the place of a file that was not there.
    if (moved) (void)steps.rename(previous.c_str(), path.c_str());
    return fail(messages::not_saved_kept);
  }
  return core::ok();
}

}  // namespace

bool newer_choice(const Choice& a, const Choice& b) {
  if (core::following::newer_stamp(a.leader, b.leader)) return true;
  // Neither stamp being newer means they rank equal, and only then do the revisions decide; equal
  // revisions give false.
  if (core::following::newer_stamp(b.leader, a.leader)) return false;
  return a.revision > b.revision;
}

std::uint64_t next_revision(std::uint64_t now_ms, const std::optional<Choice>& stored) {
  constexpr std::uint64_t ceiling = core::following::max_stamp_milliseconds;
  // Capping at ceiling - 1 before adding one keeps the floor within the ceiling. With 1000 stored,
  // a clock at 900 gives 1001 and a clock at 5000 gives 5000; with nothing stored, a clock at 0
  // gives 1.
  const std::uint64_t floor = stored ? std::min(stored->revision, ceiling - 1) + 1 : 1;
  return std::min(std::max(now_ms, floor), ceiling);
}

std::string previous_path(const std::string& path) {
  auto temporary = core::files::temporary_path(path);
  // Counts on temporary_path ending in a three-character suffix, which "previous" replaces.
  temporary.resize(temporary.size() - 3);
  return temporary + "previous";
}

core::Result<Stored> save_choice_file(SampleChoiceStore& store, Choice choice, const core::files::FileSteps& steps) {
  CORE_CHECK(validate_choice(choice));
  // Only a choice of the same scope can hold back the new one; under another scope it is replaced
  // whatever its stamp.
  if (store.choice && store.choice->scope == choice.scope && !newer_choice(choice, *store.choice))
    return Stored::unchanged;
  CORE_CHECK(write_file(store.path, choice_text(choice), steps));
  store.choice = std::move(choice);
  return Stored::stored;
}

}  // namespace network::sample_choice
