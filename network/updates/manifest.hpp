#pragma once
// The maker's update manifest, checked strictly: the one release of an app
// for a platform, and whether it is newer than the running version.
//
// The answer (an update state) is a fresh object: `status` ("available",
// "current" or "unsupported"), `current` (the running version as given),
// `fallback` (the site's downloads page) and either `release` (the checked
// members only) or `message`. Pure; any thread.

#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::updates {

// The address of the manifest on the maker's site.
[[nodiscard]] std::string manifest_url();
// The site's downloads page, for devices without a download.
[[nodiscard]] std::string fallback_url();

[[nodiscard]] core::Result<core::json::Value> evaluate_manifest(const core::json::Value& manifest, std::string_view app,
                                                                std::string_view platform,
                                                                std::string_view running_version);

}  // namespace network::updates
