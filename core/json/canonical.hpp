#pragma once
// The canonical JSON text: compact, object members in ascending byte order,
// a fixed number form. Revision ids hash this text and size limits measure it,
// so every byte here is part of what devices must agree on.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/value.hpp"

namespace core::json {

// Appends the canonical text of `value`.
void append_canonical(std::string& out, const Value& value);
[[nodiscard]] std::string canonical_text(const Value& value);
// The length of the canonical text of `value`, without writing it: a size
// limit on a large value need not hold a copy of its text.
[[nodiscard]] std::size_t canonical_size(const Value& value);

// The pieces, for writers that put records straight into text.
void append_string(std::string& out, std::string_view text);
// The length of what append_string appends for `text`, without writing it.
[[nodiscard]] std::size_t string_text_size(std::string_view text);
void append_unsigned(std::string& out, std::uint64_t n);
void append_signed(std::string& out, std::int64_t n);
// Zero as 0.0, the shortest round-trip digits otherwise, plain decimal for
// decimal exponents -5 to 15 and d.ddde±x beyond; not finite as null.
void append_float(std::string& out, double d);

}  // namespace core::json
