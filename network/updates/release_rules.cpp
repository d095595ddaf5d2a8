/*
 * Checks texts and JSON values against fixed rules and gives back the accepted value, a plain yes
 * or no, or nothing. The checks share no mutable state and can be called in any order; the small
 * character tests at the top serve several of them. A refusal carries no reason, so a caller that
 * wants to report one must supply its own.
 */
#include "network/updates/release_rules.hpp"

#include <algorithm>
#include <charconv>

#include "core/maker_origin.hpp"

namespace network::updates {
namespace {

using core::json::Value;

constexpr std::array<std::string_view, 4> known_apps{"zezododa", "brug", "mixlane", "recorder"};

struct PlatformEnding {
  std::string_view platform;
  std::string_view ending;
};
constexpr std::array<PlatformEnding, 4> endings{{
    {"windows", ".exe"},
    {"android", ".apk"},
    {"mac", ".zip"},
    {"linux", ".zip"},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter_or_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<std::uint64_t> parse_part(std::string_view part) {
  // An empty run has to be refused by hand, because all_of is true for an empty range.
  if (part.empty() || !std::all_of(part.begin(), part.end(), is_digit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // A number too large for 64 bits is refused here, not wrapped. Leading zeros pass, so "007"
  // reads as 7.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

bool is_file_name_char(char c) { return is_letter_or_digit(c) || c == '-' || c == '.' || c == '_'; }

bool is_package_segment(std::string_view segment) {
  return !segment.empty() &&
         std::all_of(segment.begin(), segment.end(), [](char c) { return is_letter_or_digit(c) || c == '_'; });
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::array<std::uint64_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto dot = text.find('.');
    const bool last = i + 1 == parts.size();
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto part = parse_part(text.substr(0, dot));
    if (!part) return std::nullopt;
    parts[i] = *part;
    text = last ? std::string_view() : text.substr(dot + 1);
  }
  return Version{parts[0], parts[1], parts[2]};
}

std::optional<std::string_view> platform_ending(std::string_view platform) {
  for (const auto& row : endings)
    if (row.platform == platform) return row.ending;
  return std::nullopt;
}

bool is_known_app(std::string_view app) {
  return std::find(known_apps.begin(), known_apps.end(), app) != known_apps.end();
}

std::string managed_url_prefix() { return std::string(core::maker_origin) + "/downloads/"; }

bool is_managed_download_url(std::string_view url) {
  const std::string prefix = managed_url_prefix();
  if (!url.starts_with(prefix)) return false;
  const std::string_view name = url.substr(prefix.size());
  if (name.size() < 4 || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  // The allowed characters include no slash, percent sign or question mark, so the name cannot
  // hold a subfolder, an escape or a query.
  if (!std::all_of(name.begin(), name.end(), is_file_name_char)) return false;
  // Case counts: "a.exe" passes, "a.EXE" does not.
  return name.ends_with(".apk") || name.ends_with(".exe") || name.ends_with(".zip");
}

std::optional<std::uint64_t> valid_size(const Value& value) {
  // The kind is tested first, so the unsigned read below never meets a negative number, a fraction
  // or a text.
  if (core::json::number_kind(value) != core::json::NumberKind::unsigned_integer) return std::nullopt;
  const auto size = value.get<std::uint64_t>();
  if (size < 1 || size > max_update_size) return std::nullopt;
  return size;
}

bool is_sha256_text(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::optional<std::string> is_valid_package_name(const std::string* text) {
  if (text == nullptr || text->size() > 160) return std::nullopt;
  std::string_view rest = *text;
  std::size_t segments = 0;
  while (true) {
    const auto dot = rest.find('.');
    // An empty segment fails, which covers empty text and a leading, doubled or trailing dot, as
    // in "a..b".
    if (!is_package_segment(rest.substr(0, dot))) return std::nullopt;
    ++segments;
    if (dot == std::string_view::npos) break;
    rest = rest.substr(dot + 1);
  }
  if (segments < 2) return std::nullopt;
  return *text;
}

std::optional<Value> valid_abis(const Value& value) {
  if (!value.is_array() || value.empty() || value.size() > 16) return std::nullopt;
  // Only type and length are tested; repeated or unfamiliar entries pass, and the array is
  // returned unchanged.
  for (const Value& abi : value) {
    const auto* text = abi.get_ptr<const std::string*>();
    if (text == nullptr || text->empty() || text->size() > 64) return std::nullopt;
  }
  return value;
}

}  // namespace network::updates
