/*
 * Loads the settings by probing for absence and then doing a bounded read, a parse and a
 * validation, where the first failure supplies the notice. A failure at any step gives default
 * settings, so partly usable values never reach the caller.
 */
#include "peer/config/settings_load.hpp"

#include <cerrno>

#include "core/files/read_limited.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

core::Result<Config> read_checked(const std::string& path) {
  using Outcome = core::files::LimitedRead::Outcome;
  const auto file = core::files::read_limited(path, max_settings_file);
  // Opening or reading something like a directory can fail with EISDIR; such paths are reported as
  // an invalid file, not as an unreadable one.
  if (file.outcome == Outcome::too_large ||
      (file.outcome == Outcome::unreadable && (file.error_number == EISDIR || file.error_number == EINVAL)))
    return core::fail(std::string(messages::settings_file_invalid));
  if (file.outcome == Outcome::unreadable) return core::fail(std::string(messages::settings_file_unreadable));
  auto settings = read_settings(file.text);
  if (!settings) return core::fail(std::string(messages::settings_file_damaged));
  CORE_CHECK(validate_settings(*settings));
  return std::move(settings).value();
}

}  // namespace

LoadedSettings load_settings(const std::string& path) {
  // Only absence matters to this probe, so it asks for 0 bytes; any other outcome is judged afresh
  // by read_checked.
  if (core::files::read_limited(path, 0).outcome == core::files::LimitedRead::Outcome::absent) return {};
  auto settings = read_checked(path);
  if (!settings) return {Config{}, settings.error().message + std::string(damaged_suffix), true};
  return {std::move(settings).value(), "", false};
}

}  // namespace peer
