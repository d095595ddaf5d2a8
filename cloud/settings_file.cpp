/*
 * Loads the link's settings at start and replaces them on a change. Loading checks the file's kind
 * and size, parses it, opens the sealed token and validates the result; a failed check yields
 * default settings, a message and a damaged mark. Replacing seals the token, writes a temporary
 * file and moves it over the path. When the caller passes the damaged mark, the old file is first
 * renamed aside, so its contents are kept.
 */
#include "cloud/settings_file.hpp"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "cloud/token_seal.hpp"
#include "core/files/atomic_write.hpp"
#include "core/text/uuid.hpp"
#include "network/random_uuid.hpp"

namespace cloud {
namespace {

using core::fail;

// The empty `Config` keeps the link unconfigured, and the final `true` marks the file as damaged.
StartSettings start_error(std::string_view message) {
  return StartSettings{Config{}, std::string(message) + std::string(messages::start_suffix), true};
}

// The whole file, read through a descriptor that refuses a link; none when
// it cannot be read.
std::optional<std::string> read_whole(const std::string& path, std::size_t size) {
  // `O_NOFOLLOW` refuses a link put at the path after the `lstat` check, and `O_NONBLOCK` keeps
  // the open from waiting when the path is a pipe.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // One byte more than the limit: a result longer than `size` proves the file is too large without
  // reading the rest.
  std::string text(size + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    // End of file; a read may return fewer bytes than asked, hence the loop.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

// The random UUID gives each file set aside a name of its own, in the same folder so that a plain
// rename suffices.
std::string damaged_name(const std::string& folder) {
  const auto uuid = network::random_uuid();
  return folder + "/cloud.beschadigd-" + (uuid ? core::text::uuid_to_text(*uuid) : std::string()) + ".json";
}

}  // namespace

StartSettings read_start_settings(const std::string& path) {
  core::files::remove_leftover_temporary(path);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  if (::lstat(path.c_str(), &info) != 0) return start_error(messages::settings_unreadable);
  // `lstat` describes a link itself rather than its target, so a link is recognised here.
  if (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode) || info.st_size > static_cast<off_t>(settings_file_most))
    return start_error(messages::settings_too_large);
  const auto text = read_whole(path, settings_file_most);
  if (!text) return start_error(messages::settings_unreadable);
  // The size is tested again on the bytes read, since the file may have grown after `lstat`.
  if (text->size() > settings_file_most) return start_error(messages::settings_too_large);
  const auto stored = read_stored_config(*text);
  if (!stored) return start_error(messages::settings_damaged);
  // The token starts unset and is filled only if the file stores one; a file without a token is
  // not damaged for that reason.
  Config config{stored->enabled, stored->origin, std::nullopt};
  if (stored->token) {
    // Opening needs the settings folder, the same one `seal_token` was given when the file was
    // written.
    config.token = open_token(core::files::parent_folder(path), *stored->token);
    if (!config.token) return start_error(messages::settings_damaged);
  }
  if (auto valid = validate_config(config); !valid) return start_error(valid.error().message);
  return StartSettings{std::move(config), {}, false};
}

core::Result<void> replace_settings_file(const std::string& path, const Config& next, bool damaged) {
  const std::string folder = core::files::parent_folder(path);
  if (folder.empty()) return fail(std::string(messages::folder_missing));
  if (!core::files::create_folders(folder)) return fail(std::string(messages::folder_unavailable));
  std::optional<std::string> stored;
  if (next.token) {
    // Sealed before anything is written, so a failure leaves the old settings file untouched.
    stored = seal_token(folder, *next.token);
    if (!stored) return fail(std::string(messages::settings_invalid));
  }
  const std::string temporary = core::files::temporary_path(path);
  // Written in full before the old file is moved, so a failed write leaves the old one in place.
  if (!core::files::write_temporary(temporary, settings_text(next, stored)))
    return fail(std::string(messages::settings_not_saved));
  std::optional<std::string> moved_aside;
  if (damaged) {
    struct stat info {};
    const bool present = ::lstat(path.c_str(), &info) == 0;
    // A file that has vanished is fine, as there is nothing to keep; any other `lstat` error stops
    // the replacement.
    if (!present && errno != ENOENT) return fail(std::string(messages::damaged_not_regular));
    if (present && !S_ISREG(info.st_mode)) return fail(std::string(messages::damaged_not_regular));
    if (present) {
      moved_aside = damaged_name(folder);
      if (::rename(path.c_str(), moved_aside->c_str()) != 0) return fail(std::string(messages::damaged_not_moved));
    }
  }
  if (!core::files::move_into_place(temporary, path)) {
    // Only a rename that did not happen leaves the temporary file behind;
    // after it, `path` holds the new settings and must stay.
    if (moved_aside && ::access(temporary.c_str(), F_OK) == 0) ::rename(moved_aside->c_str(), path.c_str());
    return fail(std::string(messages::settings_not_saved));
  }
  return core::ok();
}

}  // namespace cloud
