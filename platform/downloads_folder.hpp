#pragma once
// The user's download folder as the desktop names it: `XDG_DOWNLOAD_DIR` of
// `user-dirs.dirs` (in `$XDG_CONFIG_HOME`, else `$HOME/.config`), written
// "$HOME/..." or as an absolute path; otherwise `$HOME/Downloads`.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder that `user-dirs.dirs` text names for downloads, with `$HOME`
// put in; none when it names none (or only the home folder itself, which
// the desktop means as "no such folder").
[[nodiscard]] std::optional<std::string> download_dir_of_user_dirs(std::string_view text, const std::string& home);

// None without a home folder. Creates nothing.
[[nodiscard]] std::optional<std::string> user_download_folder();

}  // namespace platform
