#pragma once
// Where one member's value lies in the text of a JSON object, found by its
// quotes and brackets without reading the text. It checks next to nothing:
// a caller reads the value, and the text around it, with readers that do.

#include <cstddef>
#include <optional>
#include <string_view>

namespace core::json {

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the value's last byte
};

// The value of the first member named `key` (as written, escapes and all)
// of the object that `text` begins with, written compactly: no white space
// between its own keys, colons, values and commas. None when the text is
// not of that form up to that member, or has no such member.
[[nodiscard]] std::optional<Span> member_span(std::string_view text, std::string_view key);

}  // namespace core::json
