#include "core/text/uuid.hpp"

#include "core/text/ascii.hpp"
#include "core/text/hex.hpp"

namespace core::text {
namespace {

// 32 digits, with hyphens expected after digit 8, 12, 16 and 20 when
// `hyphenated`. Read a byte (two digits) at a time: every id of an import is
// checked here, some more than once.
std::optional<Uuid> parse_digits(std::string_view text, bool hyphenated) {
  Uuid out{};
  std::size_t at = 0;
  for (std::size_t byte = 0; byte < out.size(); ++byte) {
    if (hyphenated && (byte == 4 || byte == 6 || byte == 8 || byte == 10) && text[at++] != '-') return std::nullopt;
    const int high = hex_digit(text[at]);
    const int low = hex_digit(text[at + 1]);
    at += 2;
    if (high < 0 || low < 0) return std::nullopt;
    out[byte] = static_cast<std::uint8_t>(high << 4 | low);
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
  std::string out(36, '-');
  std::size_t at = 0;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
    out[at++] = hex[uuid[i] >> 4];
    out[at++] = hex[uuid[i] & 15];
  }
  return out;
}

}  // namespace core::text
