/*
 * Splits TXT character-strings into keys and values, joins them again, and finds a value by its
 * key.
 */
#include "platform/mdns/txt_entries.hpp"

#include <algorithm>

namespace platform::mdns {
namespace {

bool same_key(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::vector<TxtEntry> txt_entries(const TxtData& txt) {
  std::vector<TxtEntry> out;
  for (const auto& piece : txt.strings) {
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    const auto equals = piece.find('=');
    if (equals == std::string::npos) {
      out.push_back({piece, {}});
    } else {
      out.push_back({piece.substr(0, equals), piece.substr(equals + 1)});
    }
  }
  return out;
}

TxtData txt_data(std::span<const TxtEntry> entries) {
  TxtData out;
  // The "=" is written even for an empty value, so a string "flag" that was read by `txt_entries`
  // comes back as "flag=".
  for (const auto& e : entries) out.strings.push_back(e.key + "=" + e.value);
  return out;
}

std::optional<std::string> txt_value(std::span<const TxtEntry> entries, std::string_view key) {
  const auto found = std::ranges::find_if(entries, [&](const TxtEntry& e) { return same_key(e.key, key); });
  // No entry gives nullopt, while a key without a value gives an empty string.
  if (found == entries.end()) return std::nullopt;
  return found->value;
}

}  // namespace platform::mdns
