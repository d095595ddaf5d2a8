#pragma once
// Where a verified update lands in the managed download folder, and which
// names in that folder are ours. Pure; any thread.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::updates {

// The package name inside each Android download folder.
inline constexpr std::string_view android_package_name = "update.apk";

// "DIVADI_zezododa_<version>" with the platform's ending on the desktop
// platforms, "update.apk" on Android; refuses a platform without downloads
// and a version that is not three numbers.
[[nodiscard]] core::Result<std::string> update_file_name(std::string_view version, std::string_view platform);

// The folder that receives the final file: the managed folder itself, or on
// Android a new "update-<uuid>" folder inside it (not created here). Empty
// when no random UUID can be made.
[[nodiscard]] std::string update_folder(const std::string& managed_folder, std::string_view platform);

// A name this code gives a finished desktop download of `app`: it begins
// with "DIVADI_<app>_", ends in ".exe" or ".zip" and holds no "/", no "\"
// and no control character.
[[nodiscard]] bool is_managed_file_name(std::string_view app, std::string_view name);

// A copy of `value`; an object gets the member `path`.
[[nodiscard]] core::json::Value with_path(const core::json::Value& value, const std::string& path);

// A fresh part file name: ".divadi-update-<uuid>.part"; empty when no random
// UUID can be made.
[[nodiscard]] std::string new_part_file_name();

}  // namespace network::updates
