#include "core/text/uuid.hpp"

#include <cstring>
#include <utility>

#include "core/text/ascii.hpp"
#include "core/text/byte_marks.hpp"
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

// Whether the 32 bytes at `digits` are all hex digits, eight at a time.
bool all_hex_digits(const char* digits) {
  using namespace byte_marks;
  for (std::size_t at = 0; at < 32; at += 8) {
    const std::uint64_t w = load(digits + at);
    // 'A' to 'F' folded to 'a' to 'f'.
    if ((in_range(w, '0', '9') | in_range(w | ones * 0x20, 'a', 'f')) != highs) return false;
  }
  return true;
}

// The 8-4-4-4-12 form: the hyphens in their places, the digits between them
// put side by side to be looked at as the plain form.
bool is_hyphenated_uuid(std::string_view text) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  char digits[32];
  std::memcpy(digits, text.data(), 8);
  std::memcpy(digits + 8, text.data() + 9, 4);
  std::memcpy(digits + 12, text.data() + 14, 4);
  std::memcpy(digits + 16, text.data() + 19, 4);
  std::memcpy(digits + 20, text.data() + 24, 12);
  return all_hex_digits(digits);
}

// The digits of one of the four forms, with whether they are hyphenated;
// none for any other text.
std::optional<std::pair<std::string_view, bool>> digits_of(std::string_view text) {
  switch (text.size()) {
    case 32: return std::pair{text, false};
    case 36: return std::pair{text, true};
    case 38:
      if (text.front() != '{' || text.back() != '}') return std::nullopt;
      return std::pair{text.substr(1, 36), true};
    case 45:
      if (!ascii::equal_ignoring_case(text.substr(0, 9), "urn:uuid:")) return std::nullopt;
      return std::pair{text.substr(9), true};
    default: return std::nullopt;
  }
}

}  // namespace

bool is_uuid_text(std::string_view text) {
  const auto digits = digits_of(text);
  if (!digits) return false;
  return digits->second ? is_hyphenated_uuid(digits->first) : all_hex_digits(digits->first.data());
}

std::optional<Uuid> parse_uuid_text(std::string_view text) {
  const auto digits = digits_of(text);
  if (!digits) return std::nullopt;
  return parse_digits(digits->first, digits->second);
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
