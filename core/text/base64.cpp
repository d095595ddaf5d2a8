/*
 * Converts bytes to Base64 text and back in either alphabet. Encoding turns each three bytes into
 * four digits and finishes a shorter rest apart. Decoding settles length and padding first, then
 * shifts six bits per digit into a small buffer that gives up a byte whenever it holds eight.
 */
#include "core/text/base64.hpp"

#include <array>

namespace core::text {
namespace {

constexpr std::string_view standard_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view url_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string_view digits_of(Base64 form) { return form == Base64::standard ? standard_digits : url_digits; }

// Gives -1 for a character outside the alphabet of `form`. That includes "=", so padding anywhere
// but at the end makes decoding fail.
int digit_value(char c, Base64 form) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  const char plus = form == Base64::standard ? '+' : '-';
  const char slash = form == Base64::standard ? '/' : '_';
  if (c == plus) return 62;
  if (c == slash) return 63;
  return -1;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes, Base64 form) {
  const auto digits = digits_of(form);
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 digits, exact with padding and
  // enough without.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(digits[(n >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return out;
  // The missing bytes count as zero bits. The single byte 0x4D gives the digits 19 and 16, so
  // "TQ", and "==" in the standard form.
  const std::uint32_t n = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
  out.push_back(digits[(n >> 18) & 63]);
  out.push_back(digits[(n >> 12) & 63]);
  if (rest == 2) out.push_back(digits[(n >> 6) & 63]);
  if (form == Base64::standard) out.append(rest == 1 ? "==" : "=");
  return out;
}

std::string base64_encode(std::string_view bytes, Base64 form) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), form);
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text, Base64 form) {
  std::size_t padding = 0;
  if (form == Base64::standard) {
    if (text.size() % 4 != 0) return std::nullopt;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    text.remove_suffix(padding);
  } else if (text.size() % 4 == 1) {
    // One digit beyond whole groups carries six bits, too few for a byte.
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = digit_value(c, form);
    if (v < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> held));
      // Clears the bits already handed out. At most six remain, so the next digit cannot overflow
      // the buffer, and what is left at the end is just the unused tail.
      bits &= (1u << held) - 1;
    }
  }
  // The bits past the last whole byte must be zero.
  if (bits != 0) return std::nullopt;
  return out;
}

}  // namespace core::text
