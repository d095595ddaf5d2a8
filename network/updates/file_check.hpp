#pragma once
// Whether a file on disk is exactly a release's file: its size and SHA-256.

#include <string>

#include "core/json/value.hpp"

namespace network::updates {

// Lower-case SHA-256 of `want` compared with `digest` ignoring ASCII case.
[[nodiscard]] bool same_sha256(const std::string& digest, const std::string& want);

// True when the file at `path` has exactly the release's `size` in bytes
// and its SHA-256 equals the release's `sha256` ignoring case. A file that
// cannot be read, or a release without those members, gives false. Reads the
// file in 64 KiB pieces; blocking.
[[nodiscard]] bool file_matches_release(const std::string& path, const core::json::Value& release);

}  // namespace network::updates
