/*
 * Makes the folder, writes the temporary file and renames it, stopping at the first failure, whose
 * system error text gives way to a fixed message.
 */
#include "core/files/write_file_atomically.hpp"

#include "core/files/messages.hpp"

namespace core::files {

Result<void> write_file_atomically(const std::string& path, std::string_view bytes, const FileSteps& steps) {
  const auto folder = parent_folder(path);
  if (folder.empty()) return fail(messages::data_folder_missing);
  if (!create_folders(folder)) return fail(messages::storage_unavailable);
  // "<stem>.tmp" with "new" in place of "tmp".
  auto temporary = temporary_path(path);
  // `temporary_path` ends in "tmp" in both its forms: "a/b.json" gives "a/b.tmp", then "a/b.new".
  temporary.replace(temporary.size() - 3, 3, "new");
  if (!write_temporary(temporary, bytes, steps)) return fail(messages::settings_not_writable);
  if (!move_into_place(temporary, path, steps)) return fail(messages::settings_not_saved);
  return ok();
}

}  // namespace core::files
