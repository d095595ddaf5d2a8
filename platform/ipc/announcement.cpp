#include "platform/ipc/announcement.hpp"

#include <unistd.h>

#include <utility>

#include "core/files/unflushed_steps.hpp"
#include "core/json/canonical.hpp"
#include "platform/data_folder.hpp"

namespace platform::ipc {

core::Result<Announcement> Announcement::write(const std::string& folder, std::uint16_t port,
                                               const std::string& token) {
  auto path = file_in(folder, announcement_file_name);
  const core::json::Value content = {{"port", port}, {"token", token}};
  // The temporary file is created 0600 and renamed, so the token is never
  // readable by others, not even for a moment; the file lives as long as the
  // process.
  CORE_CHECK(core::files::replace_file(path, core::files::temporary_path(path), core::json::canonical_text(content),
                                       core::files::unflushed_file_steps()));
  return Announcement(std::move(path));
}

Announcement::Announcement(Announcement&& other) noexcept : path_(std::exchange(other.path_, {})) {}

Announcement::~Announcement() { remove(); }

void Announcement::remove() {
  if (path_.empty()) return;
  (void)::unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform::ipc
