#pragma once
// The verified download of a confirmed release: streamed into a new part
// file while counted and hashed, refused when it is larger than announced,
// of another size or another SHA-256, and only then renamed to its final
// name (a plain file, never executable). Desktop downloads are recorded in
// the folder's receipts. An answer with a failed status or an announced
// length other than the release's size is refused on its head, before any
// file exists; otherwise the part file is made with the body's first piece,
// and the part file of a failed download stays for the caller to remove.
// Nothing here opens, unpacks or runs the file. Blocking.

#include <cstdint>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/updates/fetch.hpp"

namespace network::updates {

struct DownloadRequest {
  std::string url;  // a managed download address
  std::uint64_t expected_size = 0;
  std::string part_path;
  core::json::Value release;  // its `sha256` is the wanted hash
  std::string final_path;
  std::string platform;
  std::string managed_folder;
  std::string app;
};

// {"alreadyDownloaded", "path", "release" (with `path`), "size", "version"}.
[[nodiscard]] core::json::Value download_result(const DownloadRequest& request, bool already_downloaded);

[[nodiscard]] core::Result<core::json::Value> download_release(const DownloadRequest& request, const Fetch& fetch);

}  // namespace network::updates
