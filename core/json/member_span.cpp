#include "core/json/member_span.hpp"

namespace core::json {
namespace {

constexpr std::size_t none = std::string_view::npos;

// One past the closing quote of the string that starts at `at`.
std::size_t string_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return none;
}

// One past the value that starts at `at`: a string, an object or array by
// its brackets, or anything else up to the next separator.
std::size_t value_end(std::string_view text, std::size_t at) {
  if (at >= text.size()) return none;
  if (text[at] == '"') return string_end(text, at);
  if (text[at] != '{' && text[at] != '[') {
    const std::size_t end = text.find_first_of(",}]", at);
    if (end == at || end == none || text.substr(at, end - at).find_first_of(" \t\n\r") != none) return none;
    return end;
  }
  std::size_t depth = 0;
  for (std::size_t i = at; i < text.size();) {
    const char c = text[i];
    if (c == '"') {
      i = string_end(text, i);
      if (i == none) return none;
      continue;
    }
    ++i;
    if (c == '{' || c == '[') ++depth;
    else if ((c == '}' || c == ']') && --depth == 0) return i;
  }
  return none;
}

}  // namespace

std::optional<Span> member_span(std::string_view text, std::string_view key) {
  if (!text.starts_with('{')) return std::nullopt;
  for (std::size_t at = 1; at < text.size() && text[at] == '"';) {
    const std::size_t key_end = string_end(text, at);
    if (key_end == none || key_end >= text.size() || text[key_end] != ':') return std::nullopt;
    const std::size_t end = value_end(text, key_end + 1);
    if (end == none || end >= text.size()) return std::nullopt;
    if (text.substr(at + 1, key_end - at - 2) == key) return Span{key_end + 1, end};
    if (text[end] != ',') return std::nullopt;
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace core::json
