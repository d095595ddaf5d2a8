#pragma once
// The rules that a release of the maker's update manifest must pass, shared
// by the manifest check, the download and the receipts: version texts,
// download addresses, sizes, hashes and the platforms with their endings.
// Everything here is pure and may be called from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"

namespace network::updates {

// This program's id among the maker's apps.
inline constexpr std::string_view app_id = "zezododa";
// The largest update file: 200 MiB.
inline constexpr std::uint64_t max_update_size = 209'715'200;

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  auto operator<=>(const Version&) const = default;
};

// Exactly three dot-separated runs of ASCII digits, each fitting 64 bits.
[[nodiscard]] std::optional<Version> parse_version(std::string_view text);

// The ending a platform's update file has (".exe", ".apk", ".zip"); none for
// a platform without downloads. "linux" is a desktop platform like "mac".
[[nodiscard]] std::optional<std::string_view> platform_ending(std::string_view platform);
[[nodiscard]] bool is_known_app(std::string_view app);

// The prefix of every managed download address: the maker's site and
// "/downloads/".
[[nodiscard]] std::string managed_url_prefix();
// The prefix followed by a plain file name of at least 4 bytes (letters,
// digits, "-", "." and "_", not starting with ".", no "..") that ends in
// ".apk", ".exe" or ".zip".
[[nodiscard]] bool is_managed_download_url(std::string_view url);

// An unsigned JSON integer from 1 to the largest update size.
[[nodiscard]] std::optional<std::uint64_t> valid_size(const core::json::Value& value);
// Exactly 64 hexadecimal digits, either case.
[[nodiscard]] bool is_sha256_text(std::string_view text);
// At most 160 bytes, two or more non-empty segments of letters, digits, "_".
[[nodiscard]] std::optional<std::string> is_valid_package_name(const std::string* text);
// An array of 1 to 16 texts of 1 to 64 bytes.
[[nodiscard]] std::optional<core::json::Value> valid_abis(const core::json::Value& value);

}  // namespace network::updates
