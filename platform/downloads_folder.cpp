/*
 * Finds the download folder by reading the desktop's `user-dirs.dirs` text line by line. A
 * matching line has its quotes and escapes undone by `quoted`, and the result is made an absolute
 * path or rejected by `expand`. When that yields nothing, the folder falls back to `Downloads` in
 * the home folder.
 */
#include "platform/downloads_folder.hpp"

#include "core/files/read_limited.hpp"
#include "platform/environment.hpp"

namespace platform {
namespace {

constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";

// An empty variable counts as unset here, as the desktop reads them.
std::optional<std::string> environment(const char* name) {
  auto value = environment_value(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// The double-quoted value with its backslash escapes undone.
std::optional<std::string> quoted(std::string_view value) {
  // Text after the closing quote is ignored; a value without a closing quote gives nothing.
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') return out;
    if (c == '\\' && i + 1 < value.size()) {
      out.push_back(value[++i]);
      continue;
    }
    out.push_back(c);
  }
  return std::nullopt;
}

// With home "/home/u", "$HOME/Music" becomes "/home/u/Music". "$HOME/" and "$HOME//" name only the
// home folder and give nothing, as does a bare "$HOME" or a relative path.
std::optional<std::string> expand(const std::string& value, const std::string& home) {
  if (value.starts_with("$HOME/")) {
    const std::string rest = value.substr(6);
    if (rest.find_first_not_of('/') == std::string::npos) return std::nullopt;
    return home + "/" + rest;
  }
  if (value.starts_with("/")) return value;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> download_dir_of_user_dirs(std::string_view text, const std::string& home) {
  std::optional<std::string> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key)) continue;
    // A later line wins, as the desktop reads the file.
    const auto value = quoted(line.substr(key.size()));
    // Assigned even when the value is unusable, so a bad later line also cancels a good earlier
    // one.
    found = value ? expand(*value, home) : std::nullopt;
  }
  return found;
}

std::optional<std::string> user_download_folder() {
  const auto home = environment("HOME");
  if (!home) return std::nullopt;
  const auto config = environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of `.config`.
  const std::string folder = config && config->starts_with("/") ? *config : *home + "/.config";
  const auto file = core::files::read_limited(folder + "/user-dirs.dirs", 64 * 1024);
  if (file.outcome == core::files::LimitedRead::Outcome::text)
    if (auto named = download_dir_of_user_dirs(file.text, *home)) return named;
  return *home + "/Downloads";
}

}  // namespace platform
