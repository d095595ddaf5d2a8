#pragma once
// The suite's apps on one computer and where each keeps its files.
//
// Files and messages between the apps carry only the JSON id; the display
// name is for user messages. Each app's data folder is its override
// variable when set, else `nl.divadi.<id>` in the data root (see
// platform/data_folder.hpp), so this program and the shell decide alike.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace network::companion {

enum class CompanionApp { setlist, mixlane, recorder };

inline constexpr std::array<CompanionApp, 3> all_apps{CompanionApp::setlist, CompanionApp::mixlane,
                                                      CompanionApp::recorder};

[[nodiscard]] std::string_view app_id(CompanionApp app);
[[nodiscard]] std::string_view display_name(CompanionApp app);
[[nodiscard]] const char* override_variable(CompanionApp app);
// The app of a JSON id, compared byte for byte.
[[nodiscard]] std::optional<CompanionApp> app_from_id(std::string_view id);

// The app's data folder, or "Lokale appopslag niet beschikbaar". Creates
// nothing.
[[nodiscard]] core::Result<std::string> app_data_dir(CompanionApp app);

// True when `background_variable` (the value of DIVADI_BACKGROUND) is exactly
// "1" or an argument is exactly "--divadi-background". Arguments are
// compared as bytes, whatever their encoding.
[[nodiscard]] bool is_background_start(const std::optional<std::string>& background_variable,
                                       const std::vector<std::string>& arguments);
// The same for this process: its environment and its command line.
[[nodiscard]] bool is_background_start();

}  // namespace network::companion
