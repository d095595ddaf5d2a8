/*
 * Works out folder paths from environment values passed in as data, so the choice can be made
 * without touching the real environment; only `create_data_folder` writes to disk.
 */
#include "platform/data_folder.hpp"

#include "core/files/atomic_write.hpp"
#include "platform/environment.hpp"
#include "platform/messages.hpp"

namespace platform {

DataFolderSources data_folder_sources_from_environment(const char* override_variable) {
  return {environment_value(override_variable), environment_value("XDG_DATA_HOME"), environment_value("HOME")};
}

core::Result<std::string> resolve_data_root(const DataFolderSources& sources) {
  // The XDG rules: a relative value is invalid and ignored.
  if (sources.xdg_data_home && sources.xdg_data_home->starts_with('/')) return *sources.xdg_data_home;
  // An empty HOME counts as missing, but a relative one is accepted, unlike XDG_DATA_HOME above.
  if (sources.home && !sources.home->empty()) return file_in(*sources.home, ".local/share");
  return core::fail(messages::app_storage_unavailable);
}

core::Result<std::string> resolve_data_folder(const DataFolderSources& sources, std::string_view folder_name) {
  if (sources.override_folder) return *sources.override_folder;
  CORE_TRY(const auto root, resolve_data_root(sources));
  return file_in(root, folder_name);
}

core::Result<void> create_data_folder(const std::string& folder) {
  if (folder.empty()) return core::ok();
  return core::files::create_folders(folder);
}

// Adds a slash only where one is needed: "/data" and "/data/" with "x" both give "/data/x". An
// empty folder gives the bare name, since a leading slash would point at the root instead of the
// current folder.
std::string file_in(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

}  // namespace platform
