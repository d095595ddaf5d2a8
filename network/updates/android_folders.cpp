/*
 * Removes older Android update folders. The candidates are the subfolders with the right name and
 * exactly the expected content, sorted newest first; pruning passes over the new package's folder
 * and the first two others, and deletes the rest.
 */
#include "network/updates/android_folders.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/files/atomic_write.hpp"
#include "core/text/uuid.hpp"
#include "network/updates/file_names.hpp"

namespace network::updates {
namespace {

struct Candidate {
  std::string path;
  std::int64_t modified = 0;  // seconds since the epoch; 0 when unknown
};

// No value means the folder could not be opened, which differs from an empty list.
std::optional<std::vector<std::string>> list_folder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// lstat does not follow links, so a symbolic link to a folder is no candidate and nothing is
// deleted through it.
bool is_plain_folder(const std::string& path, struct stat& info) {
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A download folder holding exactly one package that is a plain file.
bool holds_only_package(const std::string& folder) {
  const auto names = list_folder(folder);
  if (!names || names->size() != 1 || names->front() != android_package_name) return false;
  struct stat info {};
  return ::lstat((folder + "/" + names->front()).c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         !S_ISLNK(info.st_mode);
}

std::vector<Candidate> candidates(const std::string& managed_folder) {
  std::vector<Candidate> found;
  const auto names = list_folder(managed_folder);
  if (!names) return found;
  for (const std::string& name : *names) {
    if (!is_android_folder_name(name)) continue;
    const std::string path = managed_folder + "/" + name;
    struct stat info {};
    if (!is_plain_folder(path, info) || !holds_only_package(path)) continue;
    found.push_back({path, static_cast<std::int64_t>(info.st_mtim.tv_sec)});
  }
  // Newest first; pruning depends on this order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
  return found;
}

}  // namespace

bool is_android_folder_name(const std::string& name) {
  // "update-" has 7 characters, and the prefix test runs first, so substr never starts past the
  // end.
  return name.starts_with("update-") && core::text::is_uuid_text(std::string_view(name).substr(7));
}

void prune_android_updates(const std::string& managed_folder, const std::string& final_path) {
  const std::string new_folder = core::files::parent_folder(final_path);
  int kept = 0;
  for (const Candidate& candidate : candidates(managed_folder)) {
    // Compares text, so both arguments must spell the managed folder the same way.
    if (candidate.path == new_folder) continue;
    // With four earlier folders, the first two stay and the last two go.
    if (kept < 2) {
      ++kept;
      continue;
    }
    // rmdir only removes an empty folder, so one that gained another file since the check remains.
    if (::unlink((candidate.path + "/" + std::string(android_package_name)).c_str()) == 0)
      (void)::rmdir(candidate.path.c_str());
  }
}

}  // namespace network::updates
