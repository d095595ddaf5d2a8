#pragma once
// Base64 (RFC 4648) in its two alphabets, read strictly: a text decodes only
// when it is the one text that encoding its bytes gives, so no white space,
// no stray or missing "=" and no set bits after the last whole byte. Keys and
// signatures pass through here, and a lax reader would let two texts name the
// same bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core::text {

enum class Base64 {
  standard,  // "+" and "/", padded with "="
  url,       // "-" and "_", without padding
};

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes, Base64 form = Base64::standard);
[[nodiscard]] std::string base64_encode(std::string_view bytes, Base64 form = Base64::standard);

// None unless `text` is exactly what `base64_encode(bytes, form)` gives.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text,
                                                                     Base64 form = Base64::standard);

}  // namespace core::text
