/*
 * Builds a new name in the file's own folder and renames the file to it, so its contents are never
 * rewritten.
 */
#include "peer/damaged_copy.hpp"

#include <cstdio>

#include <sys/stat.h>

#include "core/files/atomic_write.hpp"

namespace peer {

std::optional<std::string> move_aside(const std::string& path, std::string_view stem, std::string_view extension,
                                      core::text::PlatformInputs& random) {
  std::string kept = core::files::parent_folder(path);
  kept += '/';
  kept += stem;
  kept += ".beschadigd-";
  kept += core::text::random_uuid_text(random);
  kept += extension;
  // On POSIX, rename silently replaces an existing target; the random UUID keeps earlier damaged
  // files from being hit.
  if (std::rename(path.c_str(), kept.c_str()) != 0) return std::nullopt;
  (void)::chmod(kept.c_str(), 0600);
  return kept;
}

}  // namespace peer
