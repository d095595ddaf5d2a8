#pragma once
// Where the program and its sibling apps keep their files.
//
// An app's override variable (`DIVADI_SHOW_DATA` for this program), when
// set, names the folder as it is (an empty value is the current folder).
// Otherwise it is the app's folder inside the data root: `$XDG_DATA_HOME`
// when that is an absolute path, else `$HOME/.local/share`.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace platform {

// This program's folder name: the suite's reverse-domain prefix followed by
// the app's id ("setlist"); the suite's other apps follow the same rule.
inline constexpr std::string_view data_folder_prefix = "nl.divadi.";
inline constexpr std::string_view data_folder_name = "nl.divadi.setlist";
inline constexpr const char* show_data_variable = "DIVADI_SHOW_DATA";

// The environment values a data folder is worked out from.
struct DataFolderSources {
  std::optional<std::string> override_folder;  // the app's override variable
  std::optional<std::string> xdg_data_home;    // XDG_DATA_HOME
  std::optional<std::string> home;             // HOME
};

[[nodiscard]] DataFolderSources data_folder_sources_from_environment(
    const char* override_variable = show_data_variable);

// The folder that holds the apps' folders (and, as `Programs/`, their
// installed programs), or "Lokale appopslag niet beschikbaar" without a home
// folder. The override plays no part.
[[nodiscard]] core::Result<std::string> resolve_data_root(const DataFolderSources& sources);

// The data folder of the app named `folder_name`, or "Lokale appopslag niet
// beschikbaar" when neither the override nor a home folder is known.
// Creates nothing.
[[nodiscard]] core::Result<std::string> resolve_data_folder(const DataFolderSources& sources,
                                                            std::string_view folder_name = data_folder_name);

// Creates the folder and its missing parents, new ones with mode 0700. The
// empty path (the current folder) needs nothing. Failures carry the
// operating system's error text.
[[nodiscard]] core::Result<void> create_data_folder(const std::string& folder);

// The path of a file directly in `folder`.
[[nodiscard]] std::string file_in(std::string_view folder, std::string_view name);

}  // namespace platform
