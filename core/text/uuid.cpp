#include "core/text/uuid.hpp"

#include "core/text/ascii.hpp"
#include "core/text/hex.hpp"

namespace core::text {
namespace {


// 32 digits, with hyphens expected after digit 8, 12, 16 and 20 when `hyphenated`.
std::optional<Uuid> parse_digits(std::string_view text, bool hyphenated) {
  Uuid out{};
  std::size_t at = 0;
  for (int digit = 0; digit < 32; ++digit) {
    if (hyphenated && (digit == 8 || digit == 12 || digit == 16 || digit == 20)) {
      if (text[at++] != '-') return std::nullopt;
    }
    const int v = hex_digit(text[at++]);
    if (v < 0) return std::nullopt;
    out[static_cast<std::size_t>(digit / 2)] |= static_cast<std::uint8_t>(digit % 2 == 0 ? v << 4 : v);
  }
  return out;
}

}  // namespace

std::optional<Uuid> parse_uuid_text(std::string_view text) {
  switch (text.size()) {
    case 32: return parse_digits(text, false);
    case 36: return parse_digits(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return parse_digits(text.substr(1, 36), true);
    case 45:
      if (!ascii::equal_ignoring_case(text.substr(0, 9), "urn:uuid:")) return std::nullopt;
      return parse_digits(text.substr(9), true);
    default: return std::nullopt;
  }
}

std::string uuid_to_text(const Uuid& uuid) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[uuid[i] >> 4]);
    out.push_back(hex[uuid[i] & 15]);
  }
  return out;
}

}  // namespace core::text
