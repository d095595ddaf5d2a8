#pragma once
// Where the program keeps its files.
//
// `DIVADI_SHOW_DATA`, when set, names the folder as it is (an empty value is
// the current folder). Otherwise it is the app's folder inside the XDG data
// folder: `$XDG_DATA_HOME` when that is an absolute path, else
// `$HOME/.local/share`.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace platform {

// The app's folder name: the suite's reverse-domain prefix followed by the
// app's id ("setlist"); the suite's other apps follow the same rule.
inline constexpr std::string_view data_folder_name = "nl.divadi.setlist";

// The environment values the data folder is worked out from.
struct DataFolderSources {
  std::optional<std::string> show_data;      // DIVADI_SHOW_DATA
  std::optional<std::string> xdg_data_home;  // XDG_DATA_HOME
  std::optional<std::string> home;           // HOME
};

[[nodiscard]] DataFolderSources data_folder_sources_from_environment();

// The data folder, or "Lokale appopslag niet beschikbaar" when neither the
// override nor a home folder is known. Creates nothing.
[[nodiscard]] core::Result<std::string> resolve_data_folder(const DataFolderSources& sources);

// Creates the folder and its missing parents, new ones with mode 0700. The
// empty path (the current folder) needs nothing. Failures carry the
// operating system's error text.
[[nodiscard]] core::Result<void> create_data_folder(const std::string& folder);

// The path of a file directly in `folder`.
[[nodiscard]] std::string file_in(std::string_view folder, std::string_view name);

}  // namespace platform
