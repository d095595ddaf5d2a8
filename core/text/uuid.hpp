#pragma once
// UUID texts as the library accepts them for its ids.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::text {

using Uuid = std::array<std::uint8_t, 16>;

// Parses one of four forms, hexadecimal digits in either case: 32 digits;
// 8-4-4-4-12 with hyphens (36 characters); that form in braces (38); that
// form after "urn:uuid:" in any letter case (45). Anything else is refused.
[[nodiscard]] std::optional<Uuid> parse_uuid_text(std::string_view text);

// Whether `parse_uuid_text` takes `text`, without reading the bytes out: an
// import checks every id and every reference to one.
[[nodiscard]] bool is_uuid_text(std::string_view text);

// The hyphenated lower-case form.
[[nodiscard]] std::string uuid_to_text(const Uuid& uuid);

}  // namespace core::text
