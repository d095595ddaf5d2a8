#pragma once
// The four update commands' work: the version this program reports, the
// check for a newer release, the download of a release the user confirmed,
// and opening the folder that holds the downloads.
//
// The program never opens, unpacks or runs an update: a download only gets
// its final name once its size and SHA-256 match, and opening shows the
// folder in the desktop's file manager. The check and the download block
// (blocking pool); the commands keep no state of their own.

#include <functional>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/updates/check.hpp"

namespace app::app_updates {

// This build's platform row in the maker's manifest: a desktop download.
inline constexpr std::string_view update_platform = "linux";

struct UpdateServices {
  network::updates::CheckServices check;
  // The user's download folder; none when it cannot be known.
  std::function<std::optional<std::string>()> user_downloads;
};

// The HTTPS client, the process-wide check cache and the desktop's download
// folder.
[[nodiscard]] UpdateServices system_update_services();

// {"app", "current", "platform", "status": "idle"}; reads nothing.
[[nodiscard]] core::json::Value update_info();

// The user's download folder + "DIVADI Updates/zezododa"; creates nothing.
[[nodiscard]] core::Result<std::string> managed_download_folder(const UpdateServices& services);

[[nodiscard]] core::Result<core::json::Value> run_update_check(bool force, const UpdateServices& services);

// What a confirmed download works from.
struct DownloadJob {
  std::string version;   // the running version
  std::string platform;  // this build's, or another row's in tests
  core::json::Value confirmed_release;
  std::string base_folder;  // the managed download folder
};

// Checks afresh and downloads the release only when it equals the confirmed
// one; a verified copy already in place is answered as such, any other
// entry under the final name is never overwritten, and a failed attempt
// leaves no part file.
[[nodiscard]] core::Result<core::json::Value> run_update_download(const DownloadJob& job,
                                                                  const UpdateServices& services);

// Refuses an unconfirmed download before anything else, even the folder.
[[nodiscard]] core::Result<core::json::Value> update_download(const core::json::Value& confirmed_release,
                                                              bool confirmed, const UpdateServices& services);

// Starts `xdg-open` with the managed folder (which need not exist yet).
[[nodiscard]] core::Result<void> open_download_folder(const UpdateServices& services);

}  // namespace app::app_updates
